// Log backend: spdlog to standard error, and the capture list for tests.
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {

// The pointers are not owned: each LogCapture adds itself on construction and removes itself on
// destruction. A function-local static, so the list exists before its first use even during static
// initialisation.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

// Built once, on the first print or level change; spdlog throws if the same logger name is
// registered twice.
spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto created = spdlog::stderr_color_mt("stackserve");
        created->set_pattern("[%l] %v");
        created->set_level(spdlog::level::info);
        return created;
    }();
    return *logger;
}

bool consoleEnabled = true;

void Write(LogLevel level, std::string_view text) {
    // Comes before the console check so that captures still receive lines while printing is off.
    DeliverToCaptures(level, text);
    if (!consoleEnabled) {
        return;
    }
    switch (level) {
        case LogLevel::Info:
            // Passed as an argument, not as the format string, so braces in a message print as
            // they are.
            Console().info("{}", text);
            break;
        case LogLevel::Warning:
            Console().warn("{}", text);
            break;
        case LogLevel::Error:
            Console().error("{}", text);
            break;
    }
}

}  // namespace

void DeliverToCaptures(LogLevel level, std::string_view text) {
    for (LogCapture* capture : Captures()) {
        // Copies the text, because the view may refer to a string that ends with the log call.
        capture->lines.push_back({level, std::string(text)});
    }
}

namespace Log {
void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}
void SetConsoleLevel(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            Console().set_level(spdlog::level::info);
            break;
        case LogLevel::Warning:
            Console().set_level(spdlog::level::warn);
            break;
        case LogLevel::Error:
            Console().set_level(spdlog::level::err);
            break;
    }
}
void SetConsoleEnabled(bool enabled) {
    consoleEnabled = enabled;
}
}  // namespace Log

LogCapture::LogCapture() {
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    auto& all = Captures();
    // Removes by address, so captures may be destroyed in any order.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text == text;
    }));
}

// An empty fragment is found in every line, so it counts all lines at that level.
int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    }));
}

}  // namespace engine
