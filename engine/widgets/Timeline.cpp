/*
 * Plays keyframe tracks on a tree of nodes. Starting on a target resolves the tracks' node names
 * into bound_, and begin sets the range and the clock. step then turns elapsed time into frames;
 * for each frame it passes, it poses the nodes and fires the frame's events, and on the last frame
 * it calls the last-frame callback. Callbacks may pause or move the timeline, so step checks its
 * state again after them. Clones share the constant keyframe data.
 */
#include "engine/widgets/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"

namespace engine {
namespace {

constexpr double kInterval = 1.0 / 60.0;
// Keeps a pass from landing one frame late on float dust.
constexpr double kFrameEpsilon = 1e-4;

Node* findByName(Node* root, const std::string& name) {
    if (!root || name.empty()) return root;
    return Node::findByName(root, name);
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void applyKey(Node* node, const std::string& property, const TimelineKey& key, const TimelineKey* next, int frame) {
    std::vector<float> v = key.numbers;
    if (next && key.tween && next->frame > key.frame && next->numbers.size() == v.size()) {
        // Halfway from a key at frame 10 with value 0 to one at frame 20 with value 100, t is 0.5
        // and the value is 50. Keys with different counts of numbers are not blended; the earlier
        // one holds.
        float t = float(frame - key.frame) / float(next->frame - key.frame);
        for (size_t i = 0; i < v.size(); ++i) v[i] += (next->numbers[i] - v[i]) * t;
    }
    // A short list repeats its last number, so a scale of one number sets both axes; an empty list
    // reads as 0.
    auto at = [&](size_t i) { return i < v.size() ? v[i] : (v.empty() ? 0.0f : v.back()); };
    if (property == "position") {
        node->setPosition(at(0), at(1));
    } else if (property == "scale") {
        node->setScaleX(at(0));
        node->setScaleY(at(1));
    } else if (property == "rotation") {
        node->setRotation(at(0));
    } else if (property == "opacity") {
        node->setOpacity(toByte(at(0)));
    } else if (property == "color") {
        node->setColor(Color3B(toByte(at(0)), toByte(at(1)), toByte(at(2))));
    } else if (property == "visible") {
        node->setVisible(key.flag);
    } else if (property == "frame") {
        auto type = key.pictureIsFrame ? Widget::TextureResType::Plist : Widget::TextureResType::Local;
        if (auto* s = dynamic_cast<Sprite*>(node)) loadWidgetPicture(s, key.picture, type);
        else if (auto* iv = dynamic_cast<ImageView*>(node)) iv->loadTexture(key.picture, type);
        else if (auto* b = dynamic_cast<Button*>(node)) b->loadTextureNormal(key.picture, type);
    }
}

} // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    auto* t = new Timeline();
    // Null becomes empty data, so the other methods can use data_ without a check.
    t->data_ = data ? std::move(data) : std::make_shared<TimelineData>();
    t->animations_ = t->data_->animations;
    t->end_ = t->data_->duration;
    t->setTag(t->data_->tag);
    t->autorelease();
    return t;
}

Timeline* Timeline::create() { return create(nullptr); }

// Shares the keyframes but not the play state or the callbacks: the clone is stopped at frame 0
// until it is played.
Timeline* Timeline::clone() const {
    Timeline* t = create(data_);
    t->animations_ = animations_;
    t->setTag(getTag());
    return t;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind();
    if (target_) applyPose(current_);
}

void Timeline::bind() {
    bound_.clear();
    holds_.clear();
    for (const auto& track : data_->tracks) {
        Node* n = findByName(target_, track.node);
        // Absent nodes are stored as null too, since applyPose matches bound_ to the tracks by
        // index.
        bound_.push_back(n);
        if (n && n != target_) holds_.emplace_back(n);
    }
}

void Timeline::applyPose(int frame) {
    for (size_t i = 0; i < data_->tracks.size() && i < bound_.size(); ++i) {
        Node* n = bound_[i];
        const auto& keys = data_->tracks[i].keys;
        // Before its first key a track leaves the node as it is; after its last key it holds that
        // key's value.
        if (!n || keys.empty() || frame < keys.front().frame) continue;
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= frame) ++k;
        applyKey(n, data_->tracks[i].property, keys[k], k + 1 < keys.size() ? &keys[k + 1] : nullptr, frame);
    }
}

void Timeline::enterFrame(int frame) {
    if (!frameEvent_) return;
    for (const auto& e : data_->events) {
        if (e.frame != frame) continue;
        FrameEvent ev = e;
        ev.node = findByName(target_, e.nodeName);
        auto cb = frameEvent_;
        cb(ev);
        if (!target_) return;
    }
}

// Arguments out of range are pulled in: start -5, end 3 and current 10 give the range 0 to 3,
// beginning at 3.
void Timeline::begin(int start, int end, int current, bool loop) {
    start = std::max(0, start);
    end = std::max(start, end);
    start_ = start;
    end_ = end;
    current_ = std::clamp(current, start, end);
    loop_ = loop;
    playing_ = true;
    passStart_ = current_;
    // One before the current frame, so the first step still enters that frame and fires its
    // events.
    processed_ = current_ - 1;
    time_ = 0;
    if (target_) applyPose(current_);
}

void Timeline::play(bool loop) { begin(0, data_->duration, 0, loop); }
void Timeline::gotoFrameAndPlay(int startFrame, bool loop) { begin(startFrame, data_->duration, startFrame, loop); }
void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    begin(startFrame, endFrame, startFrame, loop);
}
void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop) {
    begin(startFrame, endFrame, currentFrame, loop);
}

bool Timeline::play(const std::string& animationName, bool loop) {
    for (const auto& a : animations_)
        if (a.name == animationName) {
            begin(a.startFrame, a.endFrame, a.startFrame, loop);
            return true;
        }
    return false;
}

void Timeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    current_ = std::max(0, frame);
    passStart_ = current_;
    processed_ = current_;
    time_ = 0;
    if (current_ < start_ || current_ > end_) {
        start_ = 0;
        end_ = std::max(data_->duration, current_);
    }
    if (target_) applyPose(current_);
}

void Timeline::pause() { playing_ = false; }

void Timeline::resume() {
    // Continue from the frame shown.
    passStart_ = current_;
    processed_ = current_;
    time_ = 0;
    playing_ = true;
}

void Timeline::step(float dt) {
    if (!playing_ || !target_) return;
    // The callbacks below may release the timeline or its target, so both are held until the step
    // returns.
    RefPtr<Timeline> self(this);
    RefPtr<Node> hold(target_);
    time_ += dt;
    while (playing_ && target_) {
        // Three steps of 1/60 s can sum to just under three frames; the epsilon makes floor give 3
        // and not 2.
        int f = passStart_ + static_cast<int>(std::floor(time_ / kInterval + kFrameEpsilon));
        f = std::min(f, end_);
        bool wrapped = false;
        // Visits the frames in turn, so a slow step does not jump over events: 0.05 s after frame
        // 0 it handles frames 1, 2 and 3.
        while (processed_ < f && playing_ && target_) {
            current_ = ++processed_;
            applyPose(current_);
            enterFrame(current_);
            if (current_ != end_) continue;
            if (lastFrame_) {
                auto cb = lastFrame_;
                cb();
            }
            if (!playing_ || current_ != end_) break;  // the callback paused or moved it
            if (!loop_) {
                playing_ = false;
            } else if (end_ > start_) {
                // Carries the surplus into the next pass: a first step of 0.2 s is 12 frames, so a
                // loop from 0 to 10 starts over with 2 frames left and goes on to frame 2 in the
                // same step.
                time_ -= (end_ - passStart_) * kInterval;
                passStart_ = start_;
                processed_ = start_ - 1;
                wrapped = true;
            } else {
                // A one-frame loop comes round once per step.
                processed_ = start_ - 1;
                time_ = 0;
            }
            break;
        }
        // Only a wrap needs another round. A one-frame loop leaves wrapped false, or this loop
        // would not end while it plays.
        if (!wrapped) break;
    }
}

void Timeline::addAnimationInfo(const AnimationInfo& info) {
    removeAnimationInfo(info.name);
    animations_.push_back(info);
}

void Timeline::removeAnimationInfo(const std::string& name) {
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                     [&](const AnimationInfo& a) { return a.name == name; }),
                      animations_.end());
}

bool Timeline::isAnimationInfoExists(const std::string& name) const {
    return std::any_of(animations_.begin(), animations_.end(), [&](const AnimationInfo& a) { return a.name == name; });
}

AnimationInfo Timeline::getAnimationInfo(const std::string& name) const {
    for (const auto& a : animations_)
        if (a.name == name) return a;
    // An unknown name gives an empty name and the range 0 to 0.
    return {};
}

} // namespace engine
