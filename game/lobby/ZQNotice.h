#pragma once
#include <deque>
#include <string>
#include <utility>

#include "engine/widgets/Layout.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Label;
} // namespace engine

// The pure half of the ticker: the lines a reply brings and what a failed
// attempt does next.
namespace NoticeRules {
// One shown line: its sender (empty for a hint or a notice without one) and text.
using Line = std::pair<std::string, std::string>;

// Appends the lines of a "notice.asp" reply body in arrival order; false when
// the body does not parse. A code other than "0001" adds nothing.
bool readLines(const std::string& body, std::deque<Line>& lines);

// A failed attempt: the delay before the next request (0: at once) and the
// attempt count after it. Three in a row, then a 20 s pause.
struct Retry {
    float delay;
    int attempts;
};
Retry afterFailure(int attempts);

// The time one line takes on screen, its exit being 100 units a second.
float lineSeconds(float lineWidth);
} // namespace NoticeRules

// The lobby header's ticker: fetches "notice.asp", slides each line in from
// the right, rests, scrolls it out to the left and fetches again once every
// line has been shown.
class ZQNotice : public engine::Layout {
public:
    static constexpr const char* kPage = "notice.asp";
    static constexpr int kLineTag = 1;
    static constexpr float kPause = 20.0f;

    static ZQNotice* create(int fontSize);
    bool init() override;
    void setFontSize(int size) { fontSize_ = size; }
    void setSize(const engine::Size& size);

    void link();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void Timeupdate(float dt);
    void next();
    void runlabel();
    void restart();

    size_t queued() const { return lines_.size(); }
    int attempts() const { return attempts_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

protected:
    ~ZQNotice() override;

private:
    void failedAttempt();

    int attempts_ = 0;
    int fontSize_ = 30;
    std::deque<NoticeRules::Line> lines_;
    engine::Layout* line_ = nullptr;  // a child once the first line shows
    engine::Label* sender_ = nullptr;
    engine::Label* message_ = nullptr;
};
