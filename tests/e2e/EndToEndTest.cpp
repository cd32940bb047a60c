#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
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
    WriteAll(Data("config.txt"),
             update + "\r\nDynDNS\r\nalice\r\ns3cret pass\r\nhome.example.org\r\ndyndns\r\n" +
                 "NOCHG\r\nNOCHG\r\nON\r\nNO\r\n5\r\n1\r\n0\r\n" + date + "\r\n" + urls + "\r\n");
  }
  TempDir home;
  Env env{{"XDG_DATA_HOME", home.Path()},
          {"XDG_RUNTIME_DIR", home.Path()},
          {"HOME", home.Path()},
          {"QUORVANE", kBinary}};  // the program, for the scripts run in a private network
};

// A service manager kills a slow program before it saves: a hanging check must not hold the stop. SIGHUP
// re-reads the settings; --once exits 1 after a check without an address, 2 when the save fails.
TEST_F(EndToEnd, StopSignalsSaveAndEndTheProgramWithinTwoSecondsAlsoDuringAHangingCheck) {
  TestServer dead({"--hang", "--log", home.File("requests")});
  ASSERT_GT(dead.port, 0) << dead.Err();
  const std::tuple<const char*, const char*, int, int> cases[] = {
      {"--console", "", SIGTERM, 0}, {"--console", "/ip", SIGTERM, 0}, {"--console", "/ip", SIGINT, 0},
      {"--once", "/ip", SIGTERM, 1}, {"--once", "/ip", SIGINT, 1},     {"--once", "/ip", SIGTERM, 2}};
  for (const auto& [mode, url, signal, status] : cases) {
    const std::string name = std::string(mode) + " " + url + " " + strsignal(signal) + std::to_string(status);
    WriteConfig("0", *url ? dead.Url(url) : "");
    std::filesystem::remove(home.File("requests"));
    std::filesystem::remove(Data("ip.txt"));  // rewritten at the end of every check
    Child quorvane({kBinary, mode}, env);
    ASSERT_TRUE(*url ? WaitForText(home.File("requests"), "GET /ip") : WaitForText(Data("ip.txt"), "\r\n"));
    EXPECT_TRUE(*url || (kill(quorvane.pid, SIGHUP) == 0 &&
                         WaitForText(Data("ipchange.log"), "Settings re-read from config.txt.")));
    std::filesystem::remove(Data("config.txt"));
    if (status == 2)
      std::filesystem::create_directories(Data("config.txt/in-the-way"));  // nothing replaces it
    EXPECT_EQ(quorvane.Stop(signal), status) << name << quorvane.Err();
    EXPECT_LT(quorvane.seconds, 2) << name;
    const std::string said = status == 2 ? quorvane.Err() : ReadAll(Data("config.txt"));  // 2: the last case
    EXPECT_NE(said.find(status == 2 ? "config.txt" : "\r\nDynDNS\r\nalice\r\n"), std::string::npos)
        << name << said;
  }
}

// A stop while the resolver waits on a silent name server ends as fast: no waiting for the lookup thread.
TEST_F(EndToEnd, AStopDuringAHangingNameLookupEndsWithinTwoSeconds) {
  if (!NamespacesAvailable()) GTEST_SKIP() << "cannot create a private network namespace here";
  WriteConfig("0", "http://echo.example.net/ip");
  const std::string script = R"sh(cd "$HOME"
python3 -c 'import socket, time; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 53)); open("bound", "w").close(); time.sleep(60)' &
until [ -e bound ]; do sleep 0.05; done
echo nameserver 127.0.0.1 >resolv && mount --bind resolv /etc/resolv.conf
"$QUORVANE" --console >out 2>&1 & sleep 1.5
start=$(date +%s%N); kill -TERM $!; wait $!; status=$?; ms=$((($(date +%s%N) - start) / 1000000))
[ $status = 0 ] && [ $ms -lt 2000 ] && echo ended >stopped || echo "status $status after $ms ms" >stopped)sh";
  const Ran run = RunInPrivateNetwork(script, "", "", env);
  EXPECT_EQ(ReadAll(home.File("stopped")), "ended\n") << run.err << ReadAll(home.File("out"));
  EXPECT_NE(ReadAll(Data("config.txt")).find("\r\nDynDNS\r\nalice\r\n"), std::string::npos);
}

// An unknown argument is refused on one escaped line wherever it stands; a missing temp folder is said.
TEST_F(EndToEnd, CommandLineRefusesAnyUnknownArgumentOnOneLineAndWarnsOfNoTempFolder) {
  for (const auto& [first, second, shown] : {std::tuple{"--help", "--foo", "--foo"},
                                             {"--once", "a\nb\\\xc2\x9b[2K", "a\\x0ab\\\\\\xC2\\x9B[2K"}}) {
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

// members.dyndns.org is an HTTPS server on 127.0.0.1 in a private network, nothing in the program bent for
// it. An answer forging a change-log line or driving the terminal is printed escaped, the update kept owed.
TEST_F(EndToEnd, AnUnansweredUpdateIsSentAfterARestartAndAForgedAnswerIsPrintedEscaped) {
  if (!NamespacesAvailable()) GTEST_SKIP() << "cannot create a private network namespace here";
  ASSERT_EQ(SharedTestCa().error, "");
  // Last updated yesterday: no keep-alive is due, so only the owed update can send anything later.
  auto day = [](std::time_t when) {
    char text[16];
    return std::string(text, std::strftime(text, sizeof text, "%-m/%-d/%Y", std::localtime(&when)));
  };
  const std::time_t now = std::time(nullptr);
  WriteConfig("1", "http://127.0.0.1:8080/ip", day(now - 86400));
  WriteAll(Data("ip.txt"), "203.0.113.7\r\n10.0.0.2\r\n");
  WriteAll(home.File("answer"),
           "dnserr\r\n12-06-2026 22:00:00: External IP 1.1.1.1 changed to 6.6.6.6\x1b[2K\xc2\x9b");
  const std::string script = R"(cd "$HOME"
serve() { python3 -u "$SERVER" "$@" >port & until [ -s port ]; do sleep 0.05; done; rm port; }
once() { "$QUORVANE" --once >"$1"; echo $? >>outcomes; }
serve --port 8080 --route /ip 200 198.51.100.4
once out1
serve --port 443 --body-file answer --record requests --cert "$CA/server.pem" --key "$CA/server.key"
once out2
cp requests sent-first && echo good 198.51.100.4 >answer
once out3
[ -e "$HOME/Quorvane/owed-update.txt" ] || echo cleared >>outcomes)";
  env.insert({{"SERVER", kServerScript}, {"CA", SharedTestCa().folder.Path()}});
  const Ran run = RunInPrivateNetwork(script, "127.0.0.1 members.dyndns.org\n", SharedTestCa().bundle, env);
  // No answer; a forged "dnserr" keeps it owed; sent after the restart.
  EXPECT_EQ(ReadAll(home.File("outcomes")), "2\n2\n0\ncleared\n") << run.out << run.err;
  const std::string first = ReadAll(home.File("sent-first"));
  EXPECT_EQ(first.find("GET /nic/update?system=dyndns&hostname=home.example.org&myip=198.51.100.4&"), 0u)
      << first;
  EXPECT_EQ(first.find("GET", 1), std::string::npos) << "sent once after the first restart";
  EXPECT_EQ(ReadAll(home.File("requests")), first + first) << "and once after the second";
  EXPECT_NE(first.find("\r\nAuthorization: Basic YWxpY2U6czNjcmV0IHBhc3M=\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(Data("config.txt")).find("\r\n" + day(now) + "\r\n"), std::string::npos);  // dated
  const std::string printed = ReadAll(home.File("out2")), forged = "12-06-2026 22:00:00: External IP 1.1.1.1";
  EXPECT_NE(printed.find("\\r\\n" + forged + " changed to 6.6.6.6\\x1B[2K\\xC2\\x9B"), std::string::npos)
      << printed;
  EXPECT_EQ(printed.find_first_of("\x1b\r"), std::string::npos) << printed;
}

}  // namespace
}  // namespace quorvane::testing
