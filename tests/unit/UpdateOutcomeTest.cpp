#include <gtest/gtest.h>

#include <filesystem>

#include "app/Calendar.h"
#include "ddns/DdnsUpdate.h"
#include "support/ProgramFixture.h"

namespace quorvane::testing {
namespace {

constexpr const char* kStamp = "03-07-2026 21:05:09";  // the fake clock
constexpr const char* kPath =
    "/nic/"
    "update?system=dyndns&hostname=home.example.net&myip=198.51.100.4&wildcard=NOCHG&mx=&backmx=NO&offline="
    "NO";
constexpr std::int32_t kOldUpdateDate = 46000;

// Records what the window showed, in order: the status line and the Update Now button.
class Recorder : public FormView {
 public:
  struct Status {
    std::string caption;
    Rgb colour;
    friend bool operator==(const Status&, const Status&) = default;
  };
  std::vector<Status> statuses;
  std::vector<bool> uploadEnabled;

  void ControlChanged(const Control& control) override {
    if (control.Name() == "lblStatus") {
      // The caption is set before the colour: a colour change belongs to the caption shown.
      if (statuses.empty() || statuses.back().caption != control.Text()) {
        statuses.push_back({control.Text(), control.Colour()});
      } else {
        statuses.back().colour = control.Colour();
      }
    } else if (control.Name() == "cmdUploadNow") {
      uploadEnabled.push_back(control.Enabled());
    }
  }
};

class UpdateOutcomeTest : public ProgramFixture {
 protected:
  UpdateOutcomeTest() {
    frmMain& form = program->form;
    form.AttachView(&recorder);
    form.chkUpdateDynDNS.SetValue(1);
    form.cmbDDNSservice.SetText("DynDNS");
    form.txtDDNSusername.SetText("alice");
    form.txtDDNSpassword.SetText("s3cret-pass");
    form.txtDDNShostname.SetText("home.example.net");
    form.txtDDNSsystem.SetText("dyndns");
    form.cmbDDNSwildcard.SetText("NOCHG");
    form.cmbDDNSbackMX.SetText("NO");
    form.cmbDDNSoffline.SetText("NO");
    form.txtExternalIP.SetText("198.51.100.4");
    program->state.lastUpdateDate = kOldUpdateDate;
    recorder.statuses.clear();
  }

  void Answer(const std::string& body) { platform.httpAnswers.push_back({true, 200, body, ""}); }
  void NoAnswer() { platform.httpAnswers.push_back({false, 0, "", "connect timed out"}); }
  void UpdateNow() { program->form.cmdUploadNow_Click(); }
  std::int32_t Today() const { return DayNumberOf(platform.now); }

  Recorder recorder;
};

struct AnswerCase {
  const char* what;
  const char* answer;
  bool success;
  const char* explanation;  // the change-log line after the answer line; nullptr: none
};

const AnswerCase kAnswers[] = {
    {"good", "good 198.51.100.4", true, nullptr},
    {"nochg with an address", "nochg 198.51.100.4", true, nullptr},
    {"success wins over an error code", "nohost\ngood 198.51.100.4", true, nullptr},
    {"badauth", "badauth", false, "Invalid username/password combination."},
    {"first code in table order only", "dnserr\nabuse", false,
     "The hostname specified is blocked for update abuse."},
    {"notfqdn", "notfqdn", false,
     "The hostname specified is not a fully-qualified domain name (not in the form hostname.dyndns.org or "
     "domain.com)."},
    {"911", "911", false,
     "There is a serious problem on our side, such as a database or DNS server failure."},
    {"success words are case-sensitive", "GOOD", false, nullptr},
    {"no known code", "500 Internal Server Error", false, nullptr},
};

TEST_F(UpdateOutcomeTest, EachAnswerIsShownLoggedAndDated) {
  frmMain& form = program->form;
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.what);
    platform.httpAnswers.clear();
    platform.httpRequests.clear();
    recorder.statuses.clear();
    std::filesystem::remove(DataFile("ipchange.log"));
    program->state.lastUpdateDate = kOldUpdateDate;
    Answer(c.answer);

    UpdateNow();

    EXPECT_EQ(platform.httpRequests.size(), 1u);
    EXPECT_EQ(program->state.lastUpdateDate, Today());
    EXPECT_EQ(form.lblStatus.ToolTip(), std::string("DDNS server response: ") + c.answer);
    std::vector<std::string> expectedLog{std::string("DDNS Update Sent. Server Response: ") + c.answer};
    if (c.explanation != nullptr) expectedLog.emplace_back(c.explanation);
    EXPECT_EQ(LogTexts(), expectedLog);
    const Recorder::Status last =
        c.success ? Recorder::Status{std::string("DDNS Update Success @ ") + kStamp, kGreen}
                  : Recorder::Status{std::string("DDNS Error: ") + c.answer + " @ " + kStamp, kYellow};
    EXPECT_EQ(recorder.statuses,
              (std::vector<Recorder::Status>{{"Performing DDNS Update...", kGreen}, last}));
    EXPECT_EQ(program->state.updateFailed, !c.success);
    EXPECT_EQ(form.chkUpdateDynDNS.Value(), 1);
  }
}

TEST_F(UpdateOutcomeTest, RequestIsShownInTheDdnsLogAndSentAuthenticated) {
  frmMain& form = program->form;
  form.txtSMTPlog.SetText("earlier line");
  form.chkExcessiveLogging.SetValue(1);
  Answer("good");

  UpdateNow();

  EXPECT_EQ(form.txtSMTPlog.Text(),
            std::string("earlier line\r\nDDNS Update: members.dyndns.org") + kPath + "\r\n");
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{std::string("DDNS update string: ") + kPath,
                                                  "DDNS Update Sent. Server Response: good"}));
  ASSERT_EQ(platform.httpRequests.size(), 1u);
  const HttpTransportRequest& sent = platform.httpRequests[0];
  EXPECT_EQ(sent.verb, "GET");
  EXPECT_EQ(sent.host, "members.dyndns.org");
  EXPECT_EQ(sent.target, kPath);
  EXPECT_TRUE(sent.secure);
  EXPECT_EQ(sent.headerLines[1], "Authorization: Basic YWxpY2U6czNjcmV0LXBhc3M=");
  EXPECT_EQ(form.txtSMTPlog.Text().find("s3cret"), std::string::npos);
  EXPECT_EQ(ReadAll(DataFile("ipchange.log")).find("s3cret"), std::string::npos);
  EXPECT_EQ(recorder.uploadEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(form.checkRequest, "0");
}

TEST_F(UpdateOutcomeTest, TheDdnsLogShowsTheEscapedPathThatIsSent) {
  program->form.txtDDNShostname.SetText("a b\r\nX: 1");
  Answer("good");
  UpdateNow();
  ASSERT_EQ(platform.httpRequests.size(), 1u);
  const std::string target = platform.httpRequests[0].target;
  EXPECT_NE(target.find("hostname=a%20b%0D%0AX:%201&"), std::string::npos) << target;
  EXPECT_EQ(program->form.txtSMTPlog.Text(), "\r\nDDNS Update: members.dyndns.org" + target + "\r\n");
}

TEST_F(UpdateOutcomeTest, EmptyAnswerIsRetriedOnceThenShownInRed) {
  const Recorder::Status performing{"Performing DDNS Update...", kGreen};
  const Recorder::Status failure{std::string("DDNS Update Failure @ ") + kStamp, kRed};
  NoAnswer();
  Answer("");  // a completed answer with an empty body counts as no answer

  UpdateNow();

  EXPECT_EQ(platform.httpRequests.size(), 2u);
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"DDNS Update Failed.", "DDNS Update Failed."}));
  EXPECT_EQ(recorder.statuses, (std::vector<Recorder::Status>{performing, failure, performing, failure}));
  EXPECT_EQ(program->state.lastUpdateDate, kOldUpdateDate);
  EXPECT_EQ(program->form.lblStatus.ToolTip(), "Dynamic DNS Update Result");
  EXPECT_TRUE(program->state.updateFailed);
  // The request is listed once in the DDNS log, not once per attempt.
  EXPECT_EQ(program->form.txtSMTPlog.Text(),
            std::string("\r\nDDNS Update: members.dyndns.org") + kPath + "\r\n");
}

TEST_F(UpdateOutcomeTest, AnswerOnTheRetryCounts) {
  program->state.updateFailed = true;  // from an earlier update
  NoAnswer();
  Answer("good");
  UpdateNow();
  EXPECT_EQ(platform.httpRequests.size(), 2u);
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{"DDNS Update Failed.", "DDNS Update Sent. Server Response: good"}));
  EXPECT_EQ(program->form.lblStatus.Colour(), kGreen);
  EXPECT_EQ(program->state.lastUpdateDate, Today());
  EXPECT_FALSE(program->state.updateFailed);
}

TEST_F(UpdateOutcomeTest, ServiceNameMatchingNoRowIsAFailedUpdate) {
  for (const char* service : {"dyndns", ""}) {
    SCOPED_TRACE(service);
    std::filesystem::remove(DataFile("ipchange.log"));
    program->form.txtSMTPlog.SetText("");
    program->form.cmbDDNSservice.SetText(service);
    Answer("good");  // would be taken if anything were sent

    UpdateNow();

    EXPECT_TRUE(platform.httpRequests.empty());
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"DDNS Update Failed.", "DDNS Update Failed."}));
    EXPECT_EQ(program->form.lblStatus.Text(), std::string("DDNS Update Failure @ ") + kStamp);
    EXPECT_EQ(program->form.lblStatus.Colour(), kRed);
    EXPECT_EQ(program->form.txtSMTPlog.Text(), "\r\nDDNS Update: \r\n");
    EXPECT_TRUE(program->state.updateFailed);
  }
}

TEST_F(UpdateOutcomeTest, BadSystemSwitchesUpdatesOff) {
  frmMain& form = program->form;
  Answer("badsys");
  UpdateNow();

  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{
                "DDNS Update Sent. Server Response: badsys",
                "The system parameter given is not valid. DDNS update disabled to avoid abuse/ban on DDNS "
                "system. Please correct the system name."}));
  EXPECT_EQ(form.chkUpdateDynDNS.Value(), 0);
  for (const Control* field : {&form.cmbDDNSservice, &form.txtDDNSusername, &form.txtDDNSpassword,
                               &form.txtDDNShostname, &form.frameDDNSoptions, &form.cmdDDNSmore})
    EXPECT_FALSE(field->Enabled()) << field->Name();
  EXPECT_TRUE(form.cmdUploadNow.Enabled());
  EXPECT_TRUE(program->state.updateFailed);

  // Nothing more goes out until the user switches updates on again.
  Answer("good");
  UpdateNow();
  EXPECT_EQ(platform.httpRequests.size(), 1u);
}

// When the update step sends: a request ("1") or a changed address, and only with the box checked.
struct WhenCase {
  const char* what;
  const char* checkRequest;
  bool externalChanged;
  int boxValue;
  bool sends;
};

const WhenCase kWhen[] = {
    {"requested", "1", false, 1, true},
    {"address changed on a timed check", "0", true, 1, true},
    {"unchanged address on a timed check", "0", false, 1, false},
    {"box unchecked, requested", "1", true, 0, false},
    {"box in an unknown state", "1", true, 2, false},
};

TEST_F(UpdateOutcomeTest, SendsOnlyWhenAskedOrChangedAndSwitchedOn) {
  frmMain& form = program->form;
  for (const WhenCase& c : kWhen) {
    SCOPED_TRACE(c.what);
    platform.httpAnswers.assign(1, {true, 200, "good", ""});
    platform.httpRequests.clear();
    recorder.uploadEnabled.clear();
    form.checkRequest = c.checkRequest;
    program->state.externalChanged = c.externalChanged;
    program->state.internalChanged = true;
    form.chkUpdateDynDNS.SetValue(c.boxValue);

    UpdateDynamicDNS(*program);

    EXPECT_EQ(platform.httpRequests.size(), c.sends ? 1u : 0u);
    EXPECT_EQ(form.checkRequest, "0");
    EXPECT_FALSE(program->state.externalChanged);
    EXPECT_FALSE(program->state.internalChanged);
    EXPECT_EQ(recorder.uploadEnabled, (std::vector<bool>{false, true}));
  }
}

}  // namespace
}  // namespace quorvane::testing
