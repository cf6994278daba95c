/*
 * Steps sequences by hand and checks where their nested tweens leave a transform at chosen times.
 * ManualUpdate takes elapsed seconds, not an absolute time, so a test reaches a point on the
 * timeline by adding up its updates. Build supplies one 2.5 s timeline for the tests on timing,
 * looping and completion; the others assemble short sequences of their own. The fixture's calls
 * list shows how often the callback entry ran and in which order start and kill arrive.
 */
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;
using tween_testing::TweenTest;

namespace {

// A timeline on one transform:
//   0..1    x 0 -> 1          (append)
//   1..2    y 0 -> 1          (append)
//   1..1.5  z scale 1 -> 2    (join: starts with the y move)
//   0.5..1  scale y 1 -> 3    (insert)
//   2..2.5  interval, then a callback at 2.5
class SequenceTest : public TweenTest {
 protected:
  // Join and Insert place tweens inside time already covered, so only the appended parts add
  // length: 1 + 1 + 0.5 = 2.5 s.
  Sequence Build(Transform& t) {
    return Sequence::Create(tweens)
        .Append(Tween::MoveX(t, 1, 1).SetEase(Ease::Linear))
        .Append(Tween::MoveY(t, 1, 1).SetEase(Ease::Linear))
        .Join(Tween::ScaleZ(t, 2, 0.5f).SetEase(Ease::Linear))
        .Insert(0.5f, Tween::ScaleY(t, 3, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([this] { calls.push_back("callback@" + std::to_string(scene.time().time())); })
        .SetUpdate(UpdateType::Manual);
  }
};

}  // namespace

TEST_F(SequenceTest, TimingOfAppendJoinInsertIntervalAndCallback) {
  Transform& t = Make().transform();
  Sequence s = Build(t);
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  struct Sample {
    float at;
    Vector3 position, scale;
  };
  // At 0.75 s the inserted scale is halfway, 1 + 0.5 * 2 = 2, while x still moves; at 1.25 s the
  // joined scale is halfway at 1.5 and the y move a quarter in.
  const Sample samples[] = {
      {0.5f, {0.5f, 0, 0}, {1, 1, 1}},
      {0.75f, {0.75f, 0, 0}, {1, 2, 1}},
      {1.25f, {1, 0.25f, 0}, {1, 3, 1.5f}},
      {2.0f, {1, 1, 0}, {1, 3, 2}},
      {2.25f, {1, 1, 0}, {1, 3, 2}},
  };
  float now = 0;
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.at);
    tweens.ManualUpdate(sample.at - now);
    now = sample.at;
    EXPECT_NEAR(t.position().x, sample.position.x, 1e-5f);
    EXPECT_NEAR(t.position().y, sample.position.y, 1e-5f);
    EXPECT_NEAR(t.localScale().y, sample.scale.y, 1e-5f);
    EXPECT_NEAR(t.localScale().z, sample.scale.z, 1e-5f);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(s.IsActive());
  }
  // 2.25 + 0.25 lands exactly on 2.5 s, so the callback and the end of the sequence fall into the
  // same update.
  tweens.ManualUpdate(0.25f);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, AppendedMovesStartWhereThePreviousEnded) {
  Transform& t = Make().transform();
  Sequence::Create(tweens)
      .Append(Tween::Move(t, {2, 0, 0}, 1).SetEase(Ease::Linear))
      .Append(Tween::Move(t, {0, 0, 2}, 1).SetRelative().SetEase(Ease::Linear))
      .SetUpdate(UpdateType::Manual);
  // Halfway through the second move. Its relative end is (2, 0, 2) only if the start is read when
  // that move begins; read at creation, x would be 0 here.
  tweens.ManualUpdate(1.5f);
  EXPECT_NEAR(t.position().x, 2, 1e-5f);
  EXPECT_NEAR(t.position().z, 1, 1e-5f);
  tweens.ManualUpdate(5);
  EXPECT_NEAR(t.position().z, 2, 1e-5f);
}

TEST_F(SequenceTest, LoopsRewindOrPlayBack) {
  struct Case {
    LoopType type;
    float xInSecondPlay;
    float xAtEnd;
    int callbacks;  // the callback at 2.5 s, crossed once per play
  };
  const Case cases[] = {{LoopType::Restart, 0.25f, 1.0f, 2}, {LoopType::Yoyo, 1.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    calls.clear();
    Transform& t = Make().transform();
    Sequence s = Build(t).SetLoops(2, c.type);
    // Restart has rewound x and moved it to 0.25. Yoyo runs back from 2.5 to 2.25 s, where x is
    // still 1, and its turning point at 2.5 s fires the callback once for both plays.
    tweens.ManualUpdate(2.75f);  // 0.25 s into the second play
    EXPECT_NEAR(t.position().x, c.xInSecondPlay, 1e-5f);
    tweens.ManualUpdate(2.25f);
    EXPECT_NEAR(t.position().x, c.xAtEnd, 1e-5f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(static_cast<int>(calls.size()), c.callbacks);
  }
}

TEST_F(SequenceTest, KillStopsEverythingAndNestedControlsAreRefused) {
  Transform& t = Make().transform();
  Tween move = Record(Tween::MoveX(t, 1, 1).SetEase(Ease::Linear), "move.");
  Sequence s = Record(Sequence::Create(tweens).Append(move).SetUpdate(UpdateType::Manual), "seq.");
  EXPECT_TRUE(move.IsNested());
  tweens.ManualUpdate(0.5f);
  move.Complete();  // refused: the sequence drives it
  EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
  s.Kill();
  EXPECT_FALSE(move.IsActive());
  tweens.ManualUpdate(1);
  EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
  // Nested tweens die first, then the sequence.
  EXPECT_EQ(calls, (std::vector<std::string>{"seq.start", "move.start", "move.kill", "seq.kill"}));
}

TEST_F(SequenceTest, CompleteRunsTheRestOfTheTimeline) {
  Transform& t = Make().transform();
  Sequence s = Build(t);
  tweens.ManualUpdate(0.25f);
  // At 0.25 s the y move and both scales have not begun, so completing has to start and finish
  // them as well as run the callback.
  s.Complete();
  EXPECT_NEAR(t.position().x, 1, 1e-5f);
  EXPECT_NEAR(t.position().y, 1, 1e-5f);
  EXPECT_NEAR(t.localScale().z, 2, 1e-5f);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SequenceTest, PrependIntervalAndRefusals) {
  Transform& t = Make().transform();
  Tween started = Tween::MoveX(t, 5, 1).SetUpdate(UpdateType::Manual);
  tweens.ManualUpdate(0.1f);
  Sequence s = Sequence::Create(tweens)
                   .Append(Tween::MoveY(t, 1, 1).SetEase(Ease::Linear))
                   .PrependInterval(1)
                   .Append(started)  // refused: already running
                   .SetUpdate(UpdateType::Manual);
  // The prepended second shifts the y move to 1..2 s. Had the refused tween been taken in, the
  // length would be 3.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  EXPECT_FALSE(started.IsNested());
  started.Kill();
  tweens.ManualUpdate(1.5f);
  EXPECT_NEAR(t.position().y, 0.5f, 1e-5f);
}
