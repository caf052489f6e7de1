#pragma once
// The engine log. Lines go to every installed sink; stderr by default. One for the process,
// like stderr itself: it holds where lines go, nothing of any engine's world.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

using Sink = std::function<void(LogLevel, std::string_view)>;

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
void write(LogLevel level, std::string_view line);

// Adds a sink and returns its id; removeSink takes it back.
int addSink(Sink sink);
void removeSink(int id);
// Turns the stderr sink off or on (tests keep their output quiet).
void setStderr(bool on);

} // namespace log

// Captures log lines while in scope; used by tests to read what was said.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view part) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int id_;
};

} // namespace engine
