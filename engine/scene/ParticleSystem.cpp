/*
 * Simulates emitters by counting alone: a live particle is nothing more than its time of death in
 * a queue. Initialisation takes settings from a property list or a bare count and schedules
 * update, which retires the dead, adds the births now due and ends emission when the duration runs
 * out. describeDraw gives one record for a whole system, and a batch node supplies the texture for
 * the systems it holds.
 */
#include "engine/scene/ParticleSystem.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {

float number(const ValueMap& m, const char* key, float fallback) {
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second.asFloat();
}

std::string text(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

// Matches the exact, case-sensitive spelling and leaves `out` untouched on failure, so an unknown
// name keeps the blend factor already set.
bool blendFactor(const std::string& name, BlendFactor& out) {
    static const std::pair<const char*, BlendFactor> names[] = {
        {"zero", BlendFactor::Zero},
        {"one", BlendFactor::One},
        {"srcColor", BlendFactor::SrcColor},
        {"oneMinusSrcColor", BlendFactor::OneMinusSrcColor},
        {"srcAlpha", BlendFactor::SrcAlpha},
        {"oneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
        {"dstColor", BlendFactor::DstColor},
        {"oneMinusDstColor", BlendFactor::OneMinusDstColor},
        {"dstAlpha", BlendFactor::DstAlpha},
        {"oneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
    };
    for (auto& [n, f] : names)
        if (name == n) {
            out = f;
            return true;
        }
    return false;
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plist) { return createAutoreleased<ParticleSystem>(plist); }

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    return createAutoreleased<ParticleSystem>(count);
}

bool ParticleSystem::init(int count) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    total_ = count < 0 ? 0 : count;
    rate_ = life_ > 0 ? float(total_) / life_ : 0;
    scheduleUpdate();
    return true;
}

bool ParticleSystem::init(const std::string& plist) {
    ValueMap p = FileUtils::instance().readPropertyList(plist);  // logs once when missing or malformed
    if (p.empty()) return false;
    if (!init(int(number(p, "maxParticles", 100)))) return false;
    parameters_ = std::move(p);
    file_ = plist;
    duration_ = number(parameters_, "duration", -1);
    life_ = number(parameters_, "lifespan", 1);
    // Needs life_ and total_ already read: 50 particles living 2 seconds default to 25 births a
    // second, and a lifespan of zero or less defaults to none.
    rate_ = number(parameters_, "emissionRate", life_ > 0 ? float(total_) / life_ : 0);

    std::string src = text(parameters_, "blendSource"), dst = text(parameters_, "blendDestination");
    if (!src.empty() && !blendFactor(src, blend_.src)) log("particles: %s: unknown blendSource %s", plist.c_str(), src.c_str());
    if (!dst.empty() && !blendFactor(dst, blend_.dst))
        log("particles: %s: unknown blendDestination %s", plist.c_str(), dst.c_str());

    std::string type = text(parameters_, "positionType");
    if (type == "relative") positionType_ = PositionType::Relative;
    else if (type == "grouped") positionType_ = PositionType::Grouped;

    std::string picture = text(parameters_, "texture");
    if (!picture.empty()) {
        // "fx/fire.plist" yields the folder "fx/", slash kept, so the picture name can be appended
        // directly; a bare file name yields an empty folder.
        size_t slash = plist.rfind('/');
        std::string folder = slash == std::string::npos ? "" : plist.substr(0, slash + 1);
        // Without its picture the system still counts; the texture cache has logged.
        texture_.reset(TextureCache::instance().addImage(folder + picture));
    }
    return true;
}

void ParticleSystem::start() { active_ = true; }

void ParticleSystem::stop() { active_ = false; }

void ParticleSystem::reset() {
    deaths_.clear();
    elapsed_ = 0;
    pending_ = 0;
    active_ = true;
}

void ParticleSystem::update(float dt) {
    // Deaths are queued in birth order, so with a constant life_ the front is the earliest.
    // Retiring comes before the births so that freed places can be refilled in the same frame.
    elapsed_ += dt;
    while (!deaths_.empty() && deaths_.front() <= elapsed_ + 1e-6f) deaths_.pop_front();
    if (active_) {
        // At 100 births a second and frames of 0.016 s, pending_ reaches 1.6, giving one birth and
        // carrying 0.6; the next frame reaches 2.2 and gives two. The tolerance lets a sum that
        // rounding left just under 1 count as a birth, and the slightly negative remainder is then
        // set to zero.
        pending_ += rate_ * dt;
        while (pending_ >= 1 - 1e-4f && int(deaths_.size()) < total_) {
            deaths_.push_back(elapsed_ + life_);
            ++emitted_;
            pending_ -= 1;
        }
        if (int(deaths_.size()) >= total_) pending_ = 0;  // no room: those births are lost
        if (pending_ < 0) pending_ = 0;
        // Checked after the births, so the frame that reaches the duration still emits; a negative
        // duration never ends.
        if (duration_ >= 0 && elapsed_ >= duration_ - 1e-6f) active_ = false;
    }
    // Must stay last: the parent may hold the only reference, so removal can destroy this object.
    if (!active_ && deaths_.empty() && autoRemove_ && getParent()) removeFromParent();
}

bool ParticleSystem::describeDraw(DrawRecord& out) const {
    if (deaths_.empty()) return false;
    out.kind = "particles";
    Texture2D* t = texture_.get();
    // The batch's texture wins over the system's own, even one set after the system was added.
    if (auto* batch = dynamic_cast<ParticleBatchNode*>(getParent())) t = batch->getTexture();
    if (t) {
        out.texture = t->getPath();
        out.textureRect = Rect(Vec2{}, t->getContentSize());
    }
    out.blend = blend_;
    return true;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& textureFile, int capacity) {
    Texture2D* t = TextureCache::instance().addImage(textureFile);
    return t ? createWithTexture(t, capacity) : nullptr;
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    return createAutoreleased<ParticleBatchNode>(texture, capacity);
}

bool ParticleBatchNode::init(Texture2D* texture, int capacity) {
    if (!texture || !Node::init()) return false;
    texture_.reset(texture);
    capacity_ = capacity;
    return true;
}

void ParticleBatchNode::addChild(Node* child, int localZOrder) {
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        if (child) log("particle batch: only particle systems can be added");
        return;
    }
    system->setTexture(texture_.get());
    Node::addChild(child, localZOrder);
}

} // namespace engine
