#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>

#include "support/Process.h"

namespace quorvane::testing {
namespace {

const std::string kBinary = QUORVANE_BINARY;

// The real binary with its data under a fresh XDG_DATA_HOME.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home.Path() + "/Quorvane"); }
  std::string Data(const std::string& name) const { return home.Path() + "/Quorvane/" + name; }
  void WriteConfig(const std::string& update, const std::string& urls, const std::string& date = "1/1/2014") {
    const std::string fields =
        "DynDNS\r\nalice\r\ns3cret pass\r\nhome.example.org\r\ndyndns\r\nNOCHG\r\nNOCHG\r\n";
    WriteAll(Data("config.txt"),
             update + "\r\n" + fields + "ON\r\nNO\r\n5\r\n1\r\n0\r\n" + date + "\r\n" + urls + "\r\n");
  }
  TempDir home;
  Env env{{"XDG_DATA_HOME", home.Path()}, {"XDG_RUNTIME_DIR", home.Path()}, {"HOME", home.Path()}};
};

// SIGTERM saves and ends the console, and --once, at once: also while an echo service that accepts and
// never answers holds the check (a service manager would kill the program before it saves).
TEST_F(EndToEnd, SigtermSavesAndEndsTheProgramAtOnceAlsoDuringAHangingCheck) {
  TestServer dead({"--hang", "--log", home.File("requests")});
  ASSERT_GT(dead.port, 0) << dead.Err();
  for (const auto& [mode, url] : {std::pair{"--console", ""}, {"--console", "/ip"}, {"--once", "/ip"}}) {
    WriteConfig("0", *url ? dead.Url(url) : "");
    std::filesystem::remove(home.File("requests"));
    std::filesystem::remove(Data("ip.txt"));  // rewritten at the end of every check
    Child quorvane({kBinary, mode}, env);
    ASSERT_TRUE(*url ? WaitForText(home.File("requests"), "GET /ip") : WaitForText(Data("ip.txt"), "\r\n"));
    EXPECT_EQ(quorvane.Stop(SIGTERM), *url && mode == std::string("--once") ? 1 : 0) << quorvane.Err();
    std::cout << mode << " " << url << ": ended " << quorvane.seconds << " s after SIGTERM\n";
    EXPECT_LT(quorvane.seconds, 5) << mode;
    EXPECT_EQ(ReadAll(Data("config.txt")).substr(0, 5), " 0 \r\n") << mode;  // saved anew
  }
}

TEST_F(EndToEnd, CommandLineRefusesAnyUnknownArgumentOnOneLineAndWarnsOfNoTempFolder) {
  for (const auto& [first, second, shown] : {std::tuple{"--help", "--foo", "--foo"},
                                             {"--foo", "--help", "--foo"},
                                             {"--version", "a\nb\\", "a\\x0ab\\\\"}}) {
    const Ran run = RunProcess({kBinary, first, second}, env);
    EXPECT_EQ(run.exitCode, 64) << first << second;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "quorvane: unknown argument '" + std::string(shown) + "'");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Data("")));
  WriteAll(home.File("file"), "");  // as the temp folder's parent: no temp folder at all
  WriteConfig("0", "");
  const Env noTemp{{"XDG_DATA_HOME", home.Path()}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", home.File("file")}};
  EXPECT_NE(RunProcess({kBinary, "--once"}, noTemp).err.find("no private folder for temporary files"),
            std::string::npos);
}

// In a private network where members.dyndns.org is 127.0.0.1 (an HTTPS test server whose CA the
// namespace's bundle trusts), nothing in the program bent for it: the address changes while the
// provider cannot be reached, the update stays owed, and the next start (the provider back) sends it
// once, with the credentials.
TEST_F(EndToEnd, AnUnansweredUpdateIsSentAfterARestart) {
  if (!NamespacesAvailable()) GTEST_SKIP() << "cannot create a private network namespace here";
  ASSERT_EQ(SharedTestCa().error, "");
  // Last updated yesterday: no keep-alive is due, so only the owed update can send anything later.
  auto day = [](std::time_t when) {
    const std::tm local = *std::localtime(&when);
    return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
           std::to_string(local.tm_year + 1900);
  };
  const std::time_t now = std::time(nullptr);
  WriteConfig("1", "http://127.0.0.1:8080/ip", day(now - 86400));
  WriteAll(Data("ip.txt"), "203.0.113.7\r\n10.0.0.2\r\n");
  auto serve = [&](const std::string& options, const std::string& name) {
    const std::string port = home.File(name);
    return kServerCommand + options + " > '" + port + "' &\nuntil [ -s '" + port +
           "' ]; do sleep 0.05; done\n";
  };
  std::string update = " --port 443 --body 'good 198.51.100.4' --record '" + home.File("requests") + "'";
  for (const std::string& option : SharedTestCa().serverOptions) update += " '" + option + "'";
  const std::string owed = Data("owed-update.txt"), outcomes = home.File("outcomes");
  const std::string script = serve(" --port 8080 --route /ip 200 198.51.100.4", "echo") + kBinary +
                             " --once; echo $? > '" + outcomes + "'\n" + serve(update, "update") + kBinary +
                             " --once; echo $? >> '" + outcomes + "'\n[ -e '" + owed +
                             "' ] || echo cleared >> '" + outcomes + "'\n";
  const Ran run = RunInPrivateNetwork(script, "127.0.0.1 members.dyndns.org\n", SharedTestCa().bundle, env);
  EXPECT_EQ(ReadAll(outcomes), "2\n0\ncleared\n") << run.out << run.err;  // no answer; sent after the restart
  const std::string requests = ReadAll(home.File("requests"));
  const std::string sent = "GET /nic/update?system=dyndns&hostname=home.example.org&myip=198.51.100.4&";
  EXPECT_NE(requests.find(sent), std::string::npos) << requests;
  EXPECT_EQ(requests.find(sent), requests.rfind(sent)) << "sent once";
  EXPECT_NE(requests.find("\r\nAuthorization: Basic YWxpY2U6czNjcmV0IHBhc3M=\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(Data("config.txt")).find("\r\n" + day(now) + "\r\n"), std::string::npos);  // dated
}

}  // namespace
}  // namespace quorvane::testing
