#include <gtest/gtest.h>

#include "core/Base64.h"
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
  const struct {
    std::string service, target, shown;
    bool basic;
  } cases[] = {
      {"DynDNS",
       "/nic/update?system=sys&hostname=h.example&myip=203.0.113.7&wildcard=ON&mx=&backmx=NOCHG&offline=NO",
       "", true},
      {"afraid.org", "/dynamic/update.php?user", "/dynamic/update.php?********", false},
      {"Regfish",
       "/nic/"
       "update?token=UpdateKey_Fixed&fqdn=h.example.&thisipv4=203.0.113.7&wildcard=ON&mx=&backmx=NOCHG&"
       "offline=NO",
       "/nic/"
       "update?token=********&fqdn=h.example.&thisipv4=203.0.113.7&wildcard=ON&mx=&backmx=NOCHG&offline=NO",
       true},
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
  const UpdateRequest r = BuildUpdateRequest(odd, kAddress);
  EXPECT_NE(r.target.find("hostname=a%20b,c%0D%0AX:%20y%23&"), std::string::npos);
  EXPECT_EQ(r.hostCount, 2);
  EXPECT_EQ(SplitHostNames(" a , ,b,"), (std::vector<std::string>{"a", "b"}));
}

TEST(HttpRequestTest, HeadersBasicCredentialsAndOutcomes) {
  HttpRequestInput input{"GET", "h.example", "/p?q=1 2", true, true, "Aladdin", "open sesame", "UA"};
  HttpTransportRequest sent = ComposeHttpRequest(input);
  EXPECT_EQ(sent.target, "/p?q=1%202");
  EXPECT_EQ(sent.headerLines,
            (std::vector<std::string>{
                "Host: h.example", "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "User-Agent: UA"}));
  input.basicAuth = false;
  EXPECT_EQ(ComposeHttpRequest(input).headerLines.size(), 2u);
  input.basicAuth = true;
  input.userName.clear();
  EXPECT_EQ(ComposeHttpRequest(input).headerLines.size(), 2u);
  input.verb = "POST";
  const HttpTransportRequest post = ComposeHttpRequest(input);  // the query as a form, said so
  EXPECT_EQ(std::make_pair(post.body, post.headerLines.size()),
            std::make_pair(std::string("q=1%202"), std::size_t{3}));

  FakePlatform network{"/none", "/none/"};
  network.httpAnswers = {{true, 401, "badauth", "", HttpFailure::None, false},
                         {false, 0, "", "refused", HttpFailure::Connect, false},
                         {false, 0, "partial", "timed out", HttpFailure::Bounds, false}};
  input.verb = "GET";
  const HttpAnswer answered = SendHttpRequest(network, input);
  EXPECT_EQ(std::make_tuple(answered.body, answered.status),
            std::make_tuple(std::optional<std::string>("badauth"), 401));
  const HttpAnswer connect = SendHttpRequest(network, input);
  EXPECT_EQ(std::make_tuple(connect.body, connect.developerMessage),
            std::make_tuple(std::optional<std::string>(), "Error: InternetConnect failed\nrefused"));
  const HttpAnswer bounds = SendHttpRequest(network, input);
  EXPECT_EQ(std::make_tuple(bounds.body, bounds.developerLogLine),
            std::make_tuple(std::optional<std::string>(), "HttpSendRequest failed: timed out"));
  input.host.clear();
  EXPECT_EQ(SendHttpRequest(network, input).developerMessage, "Error: HttpOpenRequest failed");
  EXPECT_EQ(network.httpRequests.size(), 3u);
}

TEST(Base64Test, LinesOfSixtyAndPadding) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("abc"), "YWJj\r\n");
  EXPECT_EQ(Base64Encode("ab"), "YWI=\r\n");
  EXPECT_EQ(Base64Encode("\xff"), "/w==\r\n");
  const std::string long46 = Base64Encode(std::string(46, 'a'));
  EXPECT_EQ(long46.size(), 60u + 2 + 4 + 2);
  EXPECT_EQ(long46.substr(60), "\r\nYQ==\r\n");
  EXPECT_EQ(Base64Encode(std::string(45, 'a')).size(), 62u);
}

}  // namespace
}  // namespace quorvane::testing
