#pragma once

#include <QString>

#include <optional>

namespace velnor::toolkit {

// The signed-in student as the authentication service reports it.
struct AuthUser
{
    QString uid;
    std::optional<QString> email;
    friend bool operator==(const AuthUser &, const AuthUser &) = default;
};

} // namespace velnor::toolkit
