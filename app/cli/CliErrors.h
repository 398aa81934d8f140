#pragma once
// What a command throws to end with a message: bad usage (exit 1), work
// that failed (exit 2), or work done whose answer is "no" (exit 3: a medium
// that is not connected). The text is the one line the terminal gets.

#include <QString>
#include <stdexcept>

namespace QuorvaneCli {

enum ExitCode : int { ExitOk = 0, ExitUsage = 1, ExitFailed = 2, ExitNo = 3 };

class CliError : public std::runtime_error {
public:
    CliError(const QString& message, int exitCode)
        : std::runtime_error(message.toStdString()), m_message(message), m_exitCode(exitCode) {}
    const QString& message() const noexcept { return m_message; }
    int exitCode() const noexcept { return m_exitCode; }

private:
    QString m_message;
    int m_exitCode;
};

class UsageError : public CliError {
public:
    explicit UsageError(const QString& message) : CliError(message, ExitUsage) {}
};

class WorkError : public CliError {
public:
    explicit WorkError(const QString& message) : CliError(message, ExitFailed) {}
};

class NoAnswer : public CliError {
public:
    explicit NoAnswer(const QString& message) : CliError(message, ExitNo) {}
};

} // namespace QuorvaneCli
