// The course through the file list: movie and list loops, ".", the quit request and the
// closing image, in the orders the player meets them.
#include "player/app/playback_flow.h"

#include <gtest/gtest.h>

#include "player/app/idle_sleep.h"

namespace vx {
namespace {

using After = PlaybackFlow::After;
using Quit = PlaybackFlow::Quit;

std::vector<MovieName> Names(std::initializer_list<const char*> names) {
  std::vector<MovieName> list;
  for (const char* name : names) list.push_back(ClassifyName(name));
  return list;
}

// Plays the current movie to its end: the number of times its last frame was reached.
int PlayToEnd(PlaybackFlow& flow) {
  int last_frames = 1;
  while (flow.LastFrameReached()) ++last_frames;
  return last_frames;
}

TEST(PlaybackFlowTest, OneFileLoopsItselfThenTheClosingImage) {
  PlaybackFlow flow(Names({"a.vxa"}), 3);
  EXPECT_EQ(flow.TakeName().file, "a.vxa");
  flow.MovieStarted();
  EXPECT_FALSE(flow.EndPending());
  EXPECT_EQ(PlayToEnd(flow), 3);
  EXPECT_TRUE(flow.EndPending());
  EXPECT_EQ(flow.MovieEnded(), After::kClosingImage);
}

TEST(PlaybackFlowTest, SeveralFilesLoopTheListEachFileOnce) {
  PlaybackFlow flow(Names({"a", "b"}), 3);
  std::string order;
  for (;;) {
    order += flow.TakeName().name;
    flow.MovieStarted();
    EXPECT_EQ(PlayToEnd(flow), 1);
    const After after = flow.MovieEnded();
    if (after == After::kClosingImage) break;
  }
  EXPECT_EQ(order, "ababab");
}

TEST(PlaybackFlowTest, DotEndsTheMovieAndGoesOn) {
  PlaybackFlow two(Names({"a", "b"}), 3);
  two.TakeName();
  two.MovieStarted();
  two.MovieEnded();
  two.TakeName();
  two.MovieStarted();
  EXPECT_TRUE(two.EndThisMovie());
  EXPECT_TRUE(two.Proceeds(/*waiting=*/true));  // also while paused
  EXPECT_EQ(two.MovieEnded(), After::kListAgain);
  EXPECT_EQ(two.TakeName().name, "a");

  PlaybackFlow one(Names({"a"}), 3);
  one.TakeName();
  one.MovieStarted();
  EXPECT_TRUE(one.LastFrameReached());
  EXPECT_TRUE(one.EndThisMovie());
  EXPECT_EQ(one.MovieEnded(), After::kClosingImage);
}

TEST(PlaybackFlowTest, EndlessLoopsEndOnlyOnQuit) {
  PlaybackFlow one(Names({"a"}), 0);
  one.TakeName();
  one.MovieStarted();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(one.LastFrameReached());

  PlaybackFlow list(Names({"a", "b"}), 0);
  for (int pass = 0; pass < 50; ++pass) {
    list.TakeName();
    ASSERT_EQ(list.MovieEnded(), After::kNextName);
    list.TakeName();
    ASSERT_EQ(list.MovieEnded(), After::kListAgain);
  }
  list.TakeName();
  EXPECT_TRUE(list.RequestQuit());
  EXPECT_FALSE(list.NamesLeft());
  EXPECT_EQ(list.MovieEnded(), After::kClosingImage);
}

TEST(PlaybackFlowTest, QuitPassesThroughTheClosingImageAndASecondQuitEndsIt) {
  PlaybackFlow flow(Names({"a", "b"}), 2);
  flow.TakeName();
  flow.MovieStarted();
  EXPECT_FALSE(flow.Proceeds(/*waiting=*/true));
  EXPECT_TRUE(flow.RequestQuit());  // a summary snapshot is taken now
  EXPECT_EQ(flow.quit(), Quit::kAfterMovie);
  EXPECT_TRUE(flow.Proceeds(/*waiting=*/true));
  EXPECT_EQ(flow.MovieEnded(), After::kClosingImage);

  flow.ClosingImageStarted(1000);
  EXPECT_EQ(flow.quit(), Quit::kNone);  // the image does not end at once
  EXPECT_FALSE(flow.EndPending());
  EXPECT_TRUE(flow.LastFrameReached());  // the one-frame image loops
  EXPECT_FALSE(flow.EndThisMovie());     // "." is ignored
  EXPECT_FALSE(flow.ClosingImageOver(3249, false));
  EXPECT_TRUE(flow.ClosingImageOver(3250, false));
  EXPECT_TRUE(flow.ClosingImageOver(1001, /*movie_gone=*/true));

  EXPECT_FALSE(flow.RequestQuit());  // no snapshot over the image's
  EXPECT_EQ(flow.quit(), Quit::kNow);
  EXPECT_TRUE(flow.ClosingImageOver(1001, false));
}

TEST(IdleSleepTest, SleepsAtMostTenAndCarriesADebtOfAtMostAHundred) {
  IdleSleep sleep;
  EXPECT_EQ(sleep.Due(), 0);
  sleep.Add(1);
  EXPECT_EQ(sleep.Due(), 1);
  sleep.Slept(1);
  EXPECT_EQ(sleep.balance(), 0);
  sleep.Add(5);
  sleep.Add(20);
  EXPECT_EQ(sleep.Due(), 10);
  sleep.Slept(12);
  EXPECT_EQ(sleep.balance(), 13);
  sleep.Slept(500);  // a long oversleep
  EXPECT_EQ(sleep.balance(), -100);
  sleep.Add(5);
  EXPECT_EQ(sleep.Due(), 0);
  EXPECT_EQ(sleep.balance(), -95);
}

}  // namespace
}  // namespace vx
