#pragma once
#include <deque>
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// A particle emitter. Headless, emission is counted, not drawn: particles are
// born at the emission rate while the system is active, each lives the mean
// lifespan, and at most the total count live at once.
//
// The property-list file (a dictionary; every key is optional):
//   texture        string, beside the plist
//   maxParticles   integer (default 100)
//   duration       real, seconds of emission; -1 (default) emits until stopped
//   lifespan       real, seconds (default 1); lifespanVariance is kept but not used for counting
//   emissionRate   real, particles per second (default maxParticles / lifespan)
//   blendSource, blendDestination   "zero", "one", "srcColor", "oneMinusSrcColor", "srcAlpha",
//                  "oneMinusSrcAlpha", "dstColor", "oneMinusDstColor", "dstAlpha", "oneMinusDstAlpha"
//   positionType   "free" (default), "relative", "grouped"
// Every entry (these and any other, e.g. angle, speed, colours) is readable
// through getParameters().
class ParticleSystem : public Node, public Drawable {
public:
    // Where live particles go when the emitter moves: free ones stay in the
    // world, relative ones follow the emitter's parent, grouped ones the emitter.
    enum class PositionType { Free, Relative, Grouped };

    // Null when the plist is missing or malformed (with its one log line).
    static ParticleSystem* create(const std::string& plist);
    static ParticleSystem* createWithTotalParticles(int count);
    bool init(const std::string& plist);
    bool init(int count);

    // Emits again (live particles stay).
    void start();
    // No more births; live particles run out their lives.
    void stop();
    // Drops every live particle and starts over, duration included.
    void reset();
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(deaths_.size()); }
    long getEmittedCount() const { return emitted_; }
    float getElapsed() const { return elapsed_; }

    int getTotalParticles() const { return total_; }
    void setTotalParticles(int count) { total_ = count < 0 ? 0 : count; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getLife() const { return life_; }
    void setLife(float seconds) { life_ = seconds; }
    float getEmissionRate() const { return rate_; }
    void setEmissionRate(float perSecond) { rate_ = perSecond; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    // Removes itself from its parent once stopped with no particle left.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void setTexture(Texture2D* texture) { texture_.reset(texture); }
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    const ValueMap& getParameters() const { return parameters_; }
    const std::string& getSourceFile() const { return file_; }

    void update(float dt) override;
    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override { noteVisit(this); }

private:
    ValueMap parameters_;
    std::string file_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    PositionType positionType_ = PositionType::Free;
    int total_ = 100;
    float duration_ = -1;
    float life_ = 1;
    float rate_ = 100;
    bool active_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float pending_ = 0;          // fractional births carried to the next frame
    long emitted_ = 0;
    std::deque<float> deaths_;   // when each live particle dies, in elapsed seconds
};

// Holds particle systems that share one texture (drawn in one batch).
class ParticleBatchNode : public Node, public Drawable {
public:
    // Null when the picture cannot be read (with the texture cache's log line).
    static ParticleBatchNode* create(const std::string& textureFile, int capacity = 500);
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = 500);
    bool init(Texture2D* texture, int capacity);

    using Node::addChild;
    // Only particle systems are taken; they are drawn with the batch's texture.
    void addChild(Node* child, int localZOrder) override;

    Texture2D* getTexture() const { return texture_.get(); }
    int getCapacity() const { return capacity_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    bool describeDraw(DrawRecord&) const override { return false; }  // its systems draw

private:
    RefPtr<Texture2D> texture_;
    int capacity_ = 0;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace engine
