/*
 * Drives a small UI through text scripts and checks what reaches the button, the Input queries and
 * the log. Load or LoadFile turns the text into a list of actions or reports one error; Step then
 * performs whatever is due, and the following loop frame lets the engine react. The fixture's
 * label text and click time show whether a tap arrived. Custom actions and waits have to be
 * registered before Load, which checks names and argument counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/InputScript.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::InputScript;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;

class InputScripts : public ::testing::Test {
 protected:
  // Builds the objects that scripts address by path: "Canvas/Play" is the button, and its click
  // handler records both the fact and the time.
  InputScripts() {
    Ref<RectTransform> canvas = RectTransform::Create("Canvas");
    canvas->gameObject().AddComponent<engine::Canvas>();
    canvas->gameObject().AddComponent<engine::GraphicRaycaster>();
    Ref<RectTransform> b = RectTransform::Create("Play", canvas);
    b->SetSizeDelta(Vector2(200, 80));
    b->gameObject().AddComponent<engine::Image>();
    button = b->gameObject().AddComponent<engine::Button>();
    Ref<RectTransform> l = RectTransform::Create("Label", b);
    label = l->gameObject().AddComponent<engine::Text>();
    label->SetText("Play");
    button->onClick.Add([this] {
      label->SetText("Playing");
      clickedAt = engine::Time::realtimeSinceStartup();
    });
  }
  // Clears the installed input source so that one test's input does not carry over to the next.
  ~InputScripts() override { engine::Input::Install(nullptr); }

  // Runs frames of 0.05 s, stepping the script before each, until it ends or `frames` ran.
  void Play(InputScript& script, int frames) {
    for (int i = 0; i < frames && !script.finished(); ++i) {
      script.Step();
      loop.Frame(0.05f);
    }
    // The script counts as finished once its last action has been issued; the extra frames let its
    // effects, such as a release and click, come through.
    for (int i = 0; i < 3; ++i) loop.Frame(0.05f);
  }

  std::filesystem::path WriteFile(const std::string& text) {
    // The process id keeps test processes running at the same time out of each other's directory.
    // The caller removes it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ferro-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path p = dir / "taps.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned.
    std::ofstream(p) << text;
    return p;
  }

  engine::testing::ManualLoop loop;
  Ref<engine::Button> button;
  Ref<engine::Text> label;
  // Negative means not clicked yet, which also fails the lower time bound in the tap test.
  float clickedAt = -1.0f;
};

TEST_F(InputScripts, AScriptFileTapsANamedButtonAtItsTime) {
  std::filesystem::path file = WriteFile(
      "# open the game\n"
      "\n"
      "wait 5 Canvas/Play\n"
      "1.0 tap Canvas/Play\n");
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.LoadFile(file.string(), error)) << error;
  // Four lines, two actions: the comment and the blank line do not count.
  EXPECT_EQ(script.actionCount(), 2u);
  Play(script, 100);
  EXPECT_FALSE(script.failed());
  EXPECT_EQ(label->text(), "Playing");
  // Pressed a second after the wait ended, released a frame later.
  EXPECT_GE(clickedAt, 1.0f);
  // The button exists from the start, so the wait ends at once and the tap is due at about 1 s.
  // The rest allows five frames of 0.05 s.
  EXPECT_LE(clickedAt, 1.25f);
  std::filesystem::remove_all(file.parent_path());
}

TEST_F(InputScripts, AMalformedLineIsReportedWithItsNumberAndNothingLoads) {
  // Comment lines count towards the reported number, as the second case shows. The first case has
  // a valid line before the bad one, yet no action may remain from it.
  const std::pair<const char*, const char*> cases[] = {
      {"tap Canvas/Play\nfly away\n", "line 2: unknown action 'fly'"},
      {"# c\n-1 tap Canvas/Play\n", "line 2: the delay cannot be negative"},
      {"tap\n", "line 1: tap needs a control path"},
      {"key down NoSuchKey\n", "line 1: key needs down|up|tap and a key name"},
      {"drag 10 Canvas/Play\n", "line 1: drag needs DX DY and a control path"},
      {"wait soon Canvas/Play\n", "line 1: wait needs a time limit in seconds and a path"},
      {"touch 0 down 5\n", "line 1: touch needs ID down|move X Y, or ID up"},
      {"2.5\n", "line 1: an action is missing after the delay"},
      {"value move 1 2\n", "line 1: value takes 5 arguments"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    InputScript script;
    // Exactly five arguments are required, so the last case, which gives three, is refused at load
    // time and the handler is not run.
    script.Register("value", 5, 5, [](const std::vector<std::string>&) {});
    std::string error;
    EXPECT_FALSE(script.Load(text, error));
    EXPECT_EQ(error, message);
    EXPECT_EQ(script.actionCount(), 0u);
  }
}

TEST_F(InputScripts, ATimedOutWaitLogsAnErrorAndFails) {
  engine::testing::LogCapture log;
  InputScript script;
  std::string error;
  // The wait gives up after about ten frames of 0.05 s. The tap behind it must not run, so the
  // label keeps its first text.
  ASSERT_TRUE(script.Load("wait 0.5 Canvas/Missing\ntap Canvas/Play\n", error));
  Play(script, 100);
  EXPECT_TRUE(script.failed());
  EXPECT_EQ(label->text(), "Play");
  EXPECT_TRUE(log.Contains("Input script line 1: timed out waiting for Canvas/Missing"));
}

TEST_F(InputScripts, KeysAxesTouchesAndRegisteredActionsReachTheInput) {
  std::vector<std::string> values;
  InputScript script;
  // The handler gets the words after the action name: "value move 1 0 0 0" arrives with a[0]
  // "move" and a[1] "1".
  script.Register("value", 5, 5,
                  [&](const std::vector<std::string>& a) { values.push_back(a[0] + "=" + a[1]); });
  std::string error;
  ASSERT_TRUE(script.Load(
      "key down W\naxis Horizontal 0.5\ntouch 4 down 10 20\nvalue move 1 0 0 0\nquit\n", error))
      << error;
  // None of the five lines has a delay or a wait, so a single step issues them all; the frame then
  // makes the input visible.
  script.Step();
  loop.Frame(0.05f);
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::W));
  // Holding W drives this axis by itself, whereas Horizontal was set directly by the script.
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.5f);
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(values, (std::vector<std::string>{"move=1"}));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
  EXPECT_TRUE(script.finished());
}

}  // namespace

// The fixture's unnamed namespace is closed here, but its names stay visible to the end of the
// same source file.
TEST_F(InputScripts, AnAppWaitHoldsTheScriptUntilItsConditionOrItsLimit) {
  engine::testing::LogCapture log;
  bool ready = false;
  std::vector<std::string> seen;
  std::vector<std::string> after;
  InputScript script;
  // The count of one leaves out the time limit, which each wait takes first. That is why the
  // message below asks for two arguments, while the condition sees only "flag".
  script.RegisterWait("until", 1, 1, [&](const std::vector<std::string>& a) {
    seen = a;
    return ready && a[0] == "flag";
  });
  script.Register("mark", 1, 1, [&](const std::vector<std::string>& a) { after.push_back(a[0]); });
  std::string error;
  EXPECT_FALSE(script.Load("until soon flag\n", error));
  EXPECT_EQ(error, "line 1: until needs a time limit in seconds first");
  EXPECT_FALSE(script.Load("until 5\n", error));
  EXPECT_EQ(error, "line 1: until takes 2 arguments");
  ASSERT_TRUE(script.Load("until 5 flag\nmark done\nuntil 0.5 never\nmark late\n", error)) << error;
  // Ten frames and the three extra ones come to 0.65 s, well inside the 5 s limit, so the script
  // is still held.
  Play(script, 10);
  EXPECT_EQ(seen, std::vector<std::string>{"flag"});
  EXPECT_TRUE(after.empty()) << "held by the first wait";
  ready = true;
  // Continues the same script where it stopped. The first wait now ends and "done" is marked; the
  // second can't succeed because its argument is not "flag", so it times out after 0.5 s and
  // "late" is not reached.
  Play(script, 100);
  EXPECT_TRUE(script.failed());
  EXPECT_EQ(after, std::vector<std::string>{"done"});
  EXPECT_TRUE(log.Contains("Input script line 3: until timed out"));
}
