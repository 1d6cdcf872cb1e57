// The game's log: three levels (info, warning, error) written to standard error, plus a
// capturing sink so tests can check the fixed texts the game logs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// Lines below this level are not printed (they still reach captures). Default: Info.
void SetConsoleLevel(LogLevel level);
// Stops or restarts printing altogether (fuzzers, benchmarks); captures still see every line.
void SetConsoleEnabled(bool enabled);
}  // namespace Log

void DeliverToCaptures(LogLevel level, std::string_view text);  // for the log backend only

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it exists. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    // Number of lines at `level` whose text equals `text` exactly.
    int Count(LogLevel level, std::string_view text) const;
    // Number of lines at `level` whose text contains `fragment`.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    void Clear() { lines.clear(); }

private:
    friend void DeliverToCaptures(LogLevel level, std::string_view text);
    std::vector<LogLine> lines;
};

}  // namespace engine
