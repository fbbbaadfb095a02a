#pragma once

namespace velnor::engine {

// Error codes of the channel layer itself (Qt-free: the Windows host answers with them too).
inline constexpr char kMalformedMessage[] = "malformed-message";
inline constexpr char kMalformedReply[] = "malformed-reply";
inline constexpr char kNoHandler[] = "channel-not-found";
inline constexpr char kNotImplemented[] = "not-implemented";
inline constexpr char kNoAnswer[] = "no-answer";

} // namespace velnor::engine
