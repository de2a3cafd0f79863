#pragma once
#include <functional>
#include <string>

namespace engine {

// The engine's debug log: one line per call, no levels. Tests capture it to
// check that no secret is ever written.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    using Sink = std::function<void(const std::string& line)>;
    // Replaces where lines go (stderr by default). Returns the previous sink.
    static Sink setSink(Sink sink);
    static void write(const std::string& line);
};

// Collects every log line while alive; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& text() const { return text_; }
    bool contains(const std::string& needle) const { return text_.find(needle) != std::string::npos; }
    void clear() { text_.clear(); }

private:
    Log::Sink previous_;
    std::string text_;
};

} // namespace engine
