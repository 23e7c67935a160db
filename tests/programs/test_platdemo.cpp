// The headless test variant of a display program end to end, through the
// layer's demo utility: the script and snapshot variables, keys as the
// program reads them, the forced open failure and its key wait, scripts from
// a file, a bad script, and the snapshot left when a program exits in
// graphics mode.
#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

std::string Text(const std::vector<std::uint8_t> &b) { return std::string(b.begin(), b.end()); }

std::vector<std::string> Env(const TempDir &dir, const std::string &script) {
  return {"VYN_HEADLESS_SCRIPT=" + script, "VYN_HEADLESS_SNAPSHOTS=" + dir.file("snaps")};
}

}  // namespace

TEST(HeadlessVariant, KeysFromTheScriptAndSnapshotsAtEachWait) {
  TempDir dir;
  const auto r = RunProgram(Bin("tools/platdemo-headless"), {"1"}, dir.path(), "",
                            Env(dir, "char 7; f2; backspace; key 13"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55\n0 60\n8\n13\n");
  EXPECT_EQ(Text(vyntest::ReadBytes(dir.file("snaps/index.txt"))),
            "001-key 640 400\n002-key 640 400\n003-key 640 400\n004-key 640 400\n005-close 640 400\n");
  EXPECT_EQ(vyntest::ReadBytes(dir.file("snaps/003-key.idx")).size(), 640u * 400u);
}

TEST(HeadlessVariant, UsedUpOrMissingScriptReadsEscape) {
  TempDir dir;
  auto r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "", Env(dir, "char a"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "97\n27\n");
  // Standard input is not where the test variant takes keys from.
  r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "q\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "27\n");
}

TEST(HeadlessVariant, ForcedOpenFailureIsAGraphicsError) {
  TempDir dir;
  auto r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "", Env(dir, "fail-open"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Graphics error: no display available\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("snaps/index.txt")));
  r = RunProgram(Bin("tools/platdemo-headless"), {"7"}, dir.path(), "", Env(dir, ""));
  EXPECT_EQ(r.status, 1);  // a mode the driver does not have
  EXPECT_EQ(r.out, "Graphics error: invalid graphics mode\n");
}

TEST(HeadlessVariant, ScriptFromAFileAndBadScripts) {
  TempDir dir;
  vyntest::WriteBytes(dir.file("keys.txt"), {'e', 'x', 't', ' ', '8', '0', '\r', '\n', 'e', 's', 'c', '\n'});
  auto r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "",
                      Env(dir, "@" + dir.file("keys.txt")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0 80\n27\n");
  for (const char *bad : {"jump", "key 256", "key", "char ab", "press middle", "wait 0", "snap a/b",
                          "@/nonexistent/script"}) {
    r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "", Env(dir, bad));
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err.rfind("headless script: ", 0), 0u) << bad << ": " << r.err;
  }
}

TEST(HeadlessVariant, ExitInGraphicsModeLeavesASnapshot) {
  TempDir dir;
  const auto r = RunProgram(Bin("tools/platdemo-headless"), {"0", "noclose"}, dir.path(), "",
                            Env(dir, "snap; esc"));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(Text(vyntest::ReadBytes(dir.file("snaps/index.txt"))),
            "001-mark 320 200\n002-key 320 200\n003-exit 320 200\n");
}

TEST(HeadlessVariant, SpeakerCallsAreLoggedOnTheVirtualClock) {
  TempDir dir;
  const auto r = RunProgram(Bin("tools/platdemo-headless"), {}, dir.path(), "",
                            Env(dir, "char s; char s; esc"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "115\n115\n27\n");
  EXPECT_EQ(Text(vyntest::ReadBytes(dir.file("snaps/speaker.txt"))),
            "0 sound 2000\n2 nosound\n2 sound 2000\n4 nosound\n");
}
