#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Sinks {
    std::mutex mutex; // the log is the one engine service other threads may reach (crash handlers, tests)
    std::vector<std::pair<int, log::Sink>> list;
    int next = 1;
    bool toStderr = true;
};

Sinks& sinks() {
    // Built on first use, so static initialisers in other files can log too.
    static Sinks s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

} // namespace

namespace log {

void write(LogLevel level, std::string_view line) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // The precision bounds the print because a string_view need not end in a null.
    if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(line.size()), line.data());
    // Sinks run with the mutex held, so a sink must not log, add or remove sinks: the mutex is not
    // recursive.
    for (auto& [id, sink] : s.list) sink(level, line);
}

void info(std::string_view line) {
    write(LogLevel::Info, line);
}
void warning(std::string_view line) {
    write(LogLevel::Warning, line);
}
void error(std::string_view line) {
    write(LogLevel::Error, line);
}

int addSink(Sink sink) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    s.list.emplace_back(s.next, std::move(sink));
    return s.next++;
}

void removeSink(int id) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.list, [id](auto& p) { return p.first == id; });
}

void setStderr(bool on) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

} // namespace log

// The sink holds `this`, so the destructor must remove it before the lines go.
LogCapture::LogCapture()
    : id_(log::addSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); })) {}

LogCapture::~LogCapture() {
    log::removeSink(id_);
}

bool LogCapture::contains(std::string_view part) const {
    for (auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

} // namespace engine
