#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velnor::frame {

// The few pieces of the channels' CBOR codec that the host's own channel needs, without Qt: the
// method name of a call ({"method": name, "args": ...}) and the two kinds of reply.
std::optional<std::string> decodeMethodName(const uint8_t *data, size_t size);
std::vector<uint8_t> encodeNullSuccess();
std::vector<uint8_t> encodeError(const std::string &code, const std::string &message);

} // namespace velnor::frame
