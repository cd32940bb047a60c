#include <gtest/gtest.h>

#include "core/HttpRequest.h"
#include "core/Providers.h"
#include "fakes/FakePlatform.h"

namespace quorvane::testing {
namespace {

constexpr IPv4Address kAddress{203, 0, 113, 7};

Settings Account(const std::string& service) {
  Settings s;
  std::tie(s.service, s.userName, s.password, s.hostNames, s.system, s.mx) =
      std::tuple(service, "user", "pw", "h.example", "sys", "");
  return s;
}

TEST(ProvidersTest, RowsBuildTheirQueriesAndSecretsAreMasked) {
  const std::string flags = "&wildcard=ON&mx=&backmx=NOCHG&offline=NO",
                    regfish = "&fqdn=h.example.&thisipv4=203.0.113.7";
  const struct {
    std::string service, target, shown;
    bool basic;
  } cases[] = {
      {"DynDNS", "/nic/update?system=sys&hostname=h.example&myip=203.0.113.7" + flags, "", true},
      {"afraid.org", "/dynamic/update.php?user", "/dynamic/update.php?********", false},
      {"Regfish", "/nic/update?token=UpdateKey_Fixed" + regfish + flags,
       "/nic/update?token=********" + regfish + flags, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    const UpdateRequest r = BuildUpdateRequest(Account(c.service), kAddress);
    EXPECT_TRUE(r.known && r.secure);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.shownTarget, c.shown.empty() ? c.target : c.shown);
    EXPECT_EQ(r.basicAuth, c.basic);
  }
  EXPECT_FALSE(BuildUpdateRequest(Account("dyndns"), kAddress).known);  // names match exactly
  Settings odd = Account("DynDNS");
  odd.hostNames = "a b,c\r\nX: y#";
  EXPECT_NE(BuildUpdateRequest(odd, kAddress).target.find("hostname=a%20b,c%0D%0AX:%20y%23&"),
            std::string::npos);
  EXPECT_EQ(SplitHostNames(" a , ,b,"), (std::vector<std::string>{"a", "b"}));
}

// Basic credentials longer than one Base64 line still make one header line.
TEST(HttpRequestTest, HeadersBasicCredentialsAndOutcomes) {
  const std::string password = "open sesame\xff" + std::string(32, 'x');
  HttpRequestInput input{"GET", "h.example", "/p?q=1 2", true, true, "Aladdin", password, "UA"};
  const HttpTransportRequest sent = ComposeHttpRequest(input);
  EXPECT_EQ(sent.target, "/p?q=1%202");
  EXPECT_EQ(
      sent.headerLines,
      (std::vector<std::string>{
          "Host: h.example",
          "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZf94eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eA==",
          "User-Agent: UA"}));
  input.basicAuth = false;
  EXPECT_EQ(ComposeHttpRequest(input).headerLines.size(), 2u);
  input.basicAuth = true;
  input.userName.clear();
  EXPECT_EQ(ComposeHttpRequest(input).headerLines.size(), 2u);

  FakePlatform network{"/none", "/none/"};
  network.httpAnswers = {{false, 0, "", "re\r\nfused", HttpFailure::Connect, false},
                         {false, 0, "partial", "timed out", HttpFailure::Bounds, false}};
  const HttpAnswer connect = SendHttpRequest(network, input);
  EXPECT_EQ(std::make_tuple(connect.body, connect.developerMessage),
            std::make_tuple(std::optional<std::string>(), "Error: InternetConnect failed\nre  fused"));
  const HttpAnswer bounds = SendHttpRequest(network, input);
  EXPECT_EQ(std::make_tuple(bounds.body, bounds.developerLogLine),
            std::make_tuple(std::optional<std::string>(), "HttpSendRequest failed: timed out"));
  input.host.clear();
  EXPECT_EQ(SendHttpRequest(network, input).developerMessage, "Error: HttpOpenRequest failed");
  EXPECT_EQ(network.httpRequests.size(), 2u);
}

}  // namespace
}  // namespace quorvane::testing
