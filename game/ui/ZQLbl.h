#pragma once
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

// The label-independent half of ZQLbl: number modes and the per-frame count,
// with every parameter kept in the node's value slot (an integer-keyed map).
class ZQLblCore {
public:
    // Value-slot keys.
    enum Key { kFactor = 0, kTarget = 1, kCurrent = 2, kComma = 3, kMode = 4, kRate = 5, kUp = 6 };
    using Show = std::function<void(const std::string&)>;
    using Measure = std::function<engine::Size()>;

    // Formats a decimal digit string: mode -3 short thousands ("1.5K"), mode
    // >= 3 at most `mode` digits before a K, M or B suffix (cut, not rounded),
    // any other mode the digits as they are; comma grouping for all but -3.
    // A leading "-" is kept in front of the formatted digits.
    static std::string StrToEnglishNub(const std::string& digits, bool comma, int mode);

    // The default map, only when the slot is empty.
    static void initData(engine::Node* node);
    static engine::Size setStringNub(engine::Node* node, int value, int mode, const Show& show, const Measure& size);
    static engine::Size setStringNub(engine::Node* node, const std::string& digits, int mode, bool comma,
                                     const Show& show, const Measure& size);
    // Starts the count; `schedule` (re)schedules the per-frame step on the node.
    static engine::Size setStringRunNub(engine::Node* node, int from, int to, bool comma, int step, int mode,
                                        float seconds, const Show& show, const Measure& size,
                                        const std::function<void()>& schedule);
    // One frame; false when the count has ended (or there is nothing to count).
    static bool runNub(engine::Node* node, float dt, const Show& show);

    static constexpr const char* kScheduleKey = "runNub";
};

// Number-label behaviour over a label of class T (any class with setString and
// getContentSize): a non-owning view of the label, holding nothing itself.
//   ZQLbl<engine::Text>(label).setStringRunNub(-1, balance, true, 1, -1, -1);
template <class T>
class ZQLbl {
public:
    explicit ZQLbl(T* label) : label_(label) {}

    static std::string StrToEnglishNub(const std::string& digits, bool comma, int mode) {
        return ZQLblCore::StrToEnglishNub(digits, comma, mode);
    }
    void initData() { ZQLblCore::initData(label_); }
    engine::Size setStringNub(int value, int mode) {
        return ZQLblCore::setStringNub(label_, value, mode, show(label_), measure(label_));
    }
    engine::Size setStringNub(const std::string& digits, int mode, bool comma) {
        return ZQLblCore::setStringNub(label_, digits, mode, comma, show(label_), measure(label_));
    }
    engine::Size setStringRunNub(int from, int to, bool comma, int step, int mode, float seconds) {
        T* label = label_;
        return ZQLblCore::setStringRunNub(label, from, to, comma, step, mode, seconds, show(label), measure(label),
                                          [label] {
                                              label->unschedule(ZQLblCore::kScheduleKey);
                                              label->schedule([label](float dt) { ZQLbl<T>(label).runNub(dt); },
                                                              0.0f, ZQLblCore::kScheduleKey);
                                          });
    }
    void runNub(float dt) {
        if (!ZQLblCore::runNub(label_, dt, show(label_))) label_->unschedule(ZQLblCore::kScheduleKey);
    }
    T* get() const { return label_; }

private:
    static ZQLblCore::Show show(T* label) {
        return [label](const std::string& text) { label->setString(text); };
    }
    static ZQLblCore::Measure measure(T* label) {
        return [label] { return label->getContentSize(); };
    }
    T* label_;
};
