// JSON lines through RapidJSON's Writer: the decoded message as structured
// fields, and the value forms the summary shares.
//
// Texts taken off the wire (status messages, DUID texts, the short text of
// kinds without fields of their own) are JSON strings when they are valid
// UTF-8. When they are not, the field is written under its name with "_hex"
// appended instead, holding the bytes as lowercase hexadecimal digits, so
// nothing is lost and a consumer never sees replacement characters.
#pragma once

#include <string>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/bytes.h"
#include "capture/frame.h"
#include "dhcp6/option.h"

namespace decode {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

bool ValidUtf8(std::string_view text);

void JsonKey(JsonWriter& w, std::string_view key);
// key: "text", or key_hex: "hex digits" when the text is not valid UTF-8.
void JsonWireText(JsonWriter& w, std::string_view key, std::string_view text);
void JsonString(JsonWriter& w, std::string_view text);  // for texts known to be UTF-8
void JsonHex(JsonWriter& w, base::ByteView bytes);
void JsonAddress(JsonWriter& w, const capture::Address& a);
// "2024-05-01T12:00:00.123456Z" (UTC), or "(time out of range)".
std::string TimeText(int64_t time_ns);
void AppendTimeText(std::string& out, int64_t time_ns);

// {"type":1,"type_name":"SOLICIT","xid":"0x...","options":[...]} or the relay
// fields (hop_count, link_addr, peer_addr) in place of the transaction ID.
void JsonMessage(JsonWriter& w, const dhcp6::Message& m);

}  // namespace decode
