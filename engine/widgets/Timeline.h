#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

// One keyframe of one property of one node.
struct TimelineKey {
    int frame = 0;
    // Numbers of the value: 1 (rotation, opacity), 2 (position, scale) or 3 (colour).
    std::vector<float> numbers;
    bool flag = false;        // "visible"
    std::string picture;      // "frame": a file, or a sprite frame name when pictureIsFrame
    bool pictureIsFrame = false;
    // Whether values run smoothly from this key to the next one.
    bool tween = true;
};

struct TimelineTrack {
    std::string node;      // name searched breadth-first under the target; "" is the target
    std::string property;  // position, scale, rotation, opacity, color, visible, frame
    std::vector<TimelineKey> keys;  // ascending frames
};

struct AnimationInfo {
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
};

struct FrameEvent {
    int frame = 0;
    std::string name;
    std::string nodeName;  // "" when the event names no node
    Node* node = nullptr;  // resolved on the running target (or the target itself)
};

struct TimelineData {
    int duration = 0;  // frames
    int tag = Action::kInvalidTag;
    std::vector<TimelineTrack> tracks;
    std::vector<AnimationInfo> animations;
    std::vector<FrameEvent> events;
};

// A layout's timeline as an action. It plays frames at a fixed interval of
// 1/60 s, from a start frame to an end frame, once or looping; the pass from
// start to end lasts (end - start) frames, so a range's last frame is reached
// (end - start) / 60 s after the play. On its last frame it calls the last-frame
// callback (each loop); frame events fire as their frames are reached. It never
// finishes by itself (a played-once range stays paused on its last frame).
//
// The tracks name their nodes; they are found under the node the timeline runs
// on, so a timeline from one file can drive a tree built from it elsewhere.
class Timeline : public Action {
public:
    static constexpr float kFrameInterval = 1.0f / 60.0f;

    static Timeline* create(std::shared_ptr<const TimelineData> data);
    static Timeline* create();

    Timeline* clone() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // Whole timeline from frame 0.
    void play(bool loop);
    void gotoFrameAndPlay(int startFrame, bool loop = true);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop);
    // A named animation's range; false when the name is unknown.
    bool play(const std::string& animationName, bool loop);
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }

    int getCurrentFrame() const { return current_; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    // Length in frames, and in seconds (frames x the frame interval).
    int getDuration() const { return data_->duration; }
    float getDurationInSeconds() const { return data_->duration * kFrameInterval; }
    float getFrameInterval() const { return kFrameInterval; }

    void setLastFrameCallFunc(std::function<void()> cb) { lastFrame_ = std::move(cb); }
    void clearLastFrameCallFunc() { lastFrame_ = nullptr; }
    void setFrameEventCallFunc(std::function<void(const FrameEvent&)> cb) { frameEvent_ = std::move(cb); }
    void clearFrameEventCallFunc() { frameEvent_ = nullptr; }

    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const;
    AnimationInfo getAnimationInfo(const std::string& name) const;
    const std::vector<AnimationInfo>& getAnimations() const { return animations_; }
    const TimelineData& getData() const { return *data_; }

private:
    void begin(int start, int end, int current, bool loop);
    void bind();
    void applyPose(int frame);
    void enterFrame(int frame);

    std::shared_ptr<const TimelineData> data_;
    std::vector<AnimationInfo> animations_;
    std::vector<Node*> bound_;          // per track; null when the node is absent
    std::vector<RefPtr<Node>> holds_;   // keeps bound nodes (other than the target) alive
    bool playing_ = false;
    bool loop_ = false;
    int start_ = 0, end_ = 0, current_ = 0;
    int passStart_ = 0, processed_ = -1;
    double time_ = 0;
    std::function<void()> lastFrame_;
    std::function<void(const FrameEvent&)> frameEvent_;
};

} // namespace engine
