#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "support/LocalServer.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"
#include "support/TestCa.h"

namespace quorvane::testing {
namespace {

// The real binary in a private network where members.dyndns.org is 127.0.0.1: an echo page on port
// 80 and an HTTPS update server on port 443 with a certificate from a test CA that the namespace's
// CA bundle trusts. Nothing in the program is bent for the test.
class UpdateEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NamespacesAvailable()) GTEST_SKIP() << "cannot create a private network namespace here";
    ASSERT_TRUE(SharedTestCa().Ok()) << SharedTestCa().Error();
    std::filesystem::create_directories(home.Path() + "/Quorvane");
    WriteConfig("1/1/2014");
    WriteAll(Data("ip.txt"), "203.0.113.7\r\n10.0.0.2\r\n");
  }

  std::string Data(const std::string& name) const { return home.Path() + "/Quorvane/" + name; }

  void WriteConfig(const std::string& lastUpdate) {
    WriteAll(Data("config.txt"),
             "1\r\nDynDNS\r\nalice\r\ns3cret "
             "pass\r\nhome.example.org\r\ndyndns\r\nNOCHG\r\nNOCHG\r\nON\r\nNO\r\n5\r\n0\r\n"
             "0\r\n" +
                 lastUpdate + "\r\nhttp://127.0.0.1/ip\r\n");
  }

  static std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
           std::to_string(local.tm_year + 1900);
  }

  // Runs `quorvane --once` against an echo page answering `address` and an update server answering
  // `answer`; returns the binary's exit status.
  ProcessResult RunOnce(const std::string& address, const std::string& answer) {
    const TestCa& ca = SharedTestCa();
    const std::string python = LocalServer::PythonPath();
    const std::string script =
        "'" + python + "' '" + LocalServer::ScriptPath("update_server.py") + "' --port 443 --cert '" +
        ca.ServerCertPath() + "' --key '" + ca.ServerKeyPath() + "' --body '" + answer + "' --record '" +
        home.File("requests") + "' > '" + home.File("update.port") + "' &\n'" + python + "' '" +
        LocalServer::ScriptPath("echo_server.py") + "' --port 80 --route /ip 200 '" + address + "' > '" +
        home.File("echo.port") + "' &\n" + "for i in $(seq 200); do [ -s '" + home.File("update.port") +
        "' ] && [ -s '" + home.File("echo.port") +
        "' ] && break; sleep 0.05; done\n"
        "'" QUORVANE_BINARY "' --once\n";
    return RunInPrivateNetwork(script, "127.0.0.1 members.dyndns.org\n", ca.BundleWithSystemCas(),
                               {{"XDG_DATA_HOME", home.Path()}, {"XDG_RUNTIME_DIR", home.Path()}});
  }

  TempDir home;
};

TEST_F(UpdateEndToEndTest, AChangedAddressSendsOneAuthenticatedUpdate) {
  const ProcessResult run = RunOnce("198.51.100.4\n", "good 198.51.100.4");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

  EXPECT_EQ(ReadAll(home.File("requests")),
            "GET /nic/update?system=dyndns&hostname=home.example.org&myip=198.51.100.4&wildcard=ON&mx=NOCHG"
            "&backmx=NOCHG&offline=NO HTTP/1.0\r\n"
            "Host: members.dyndns.org\r\n"
            "Authorization: Basic YWxpY2U6czNjcmV0IHBhc3M=\r\n"
            "User-Agent: Brellisto - Quorvane - 1.0.0\r\n"
            "\r\n");

  const std::string log = ReadAll(Data("ipchange.log"));
  EXPECT_NE(log.find(": External IP 203.0.113.7 changed to 198.51.100.4\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": DDNS Update Sent. Server Response: good 198.51.100.4\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_EQ(ReadAll(Data("ip.txt")).substr(0, 14), "198.51.100.4\r\n");

  // Line 14 of config.txt now holds today's date.
  EXPECT_NE(ReadAll(Data("config.txt")).find("\r\n 0 \r\n 0 \r\n" + Today() + "\r\nhttp://127.0.0.1/ip\r\n"),
            std::string::npos)
      << ReadAll(Data("config.txt"));
  EXPECT_NE(run.out.find("Status: DDNS Update Success @ "), std::string::npos) << run.out;
}

TEST_F(UpdateEndToEndTest, AnErrorAnswerEndsWithExitStatusTwo) {
  const ProcessResult run = RunOnce("198.51.100.4\n", "badauth");
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_NE(ReadAll(Data("ipchange.log")).find(": Invalid username/password combination.\r\n"),
            std::string::npos);
}

TEST_F(UpdateEndToEndTest, AnUnchangedAddressSendsNothingUntilThirtyDaysHavePassed) {
  WriteConfig(Today());
  const ProcessResult run = RunOnce("203.0.113.7\n", "good 203.0.113.7");
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(std::filesystem::exists(home.File("requests")));
  // With the last update long ago the same start sends one to keep the account alive.
  WriteConfig("1/1/2014");
  EXPECT_EQ(RunOnce("203.0.113.7\n", "nochg 203.0.113.7").exitCode, 0);
  EXPECT_EQ(ReadAll(home.File("requests")).rfind("GET /nic/update?", 0), 0u);
  EXPECT_NE(ReadAll(Data("ipchange.log")).find(": 30 days or more since last update."), std::string::npos);
}

}  // namespace
}  // namespace quorvane::testing
