/*
 * Writes decoded DHCPv6 messages as JSON through a RapidJSON writer. JsonMessage writes the header
 * fields and calls jsonOptions, which writes each option's code and name and lets jsonBody add its
 * fields. jsonBody in turn calls jsonOptions for nested lists and JsonMessage for a relayed
 * message, so the nesting in the output follows the nesting of the message. Text taken off the
 * wire passes through JsonWireText, which checks it with ValidUtf8. AppendTimeText keeps a
 * per-thread cache of the formatted second.
 */
#include "decode/json.h"

#include <cstdint>
#include <ctime>

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/message.h"
#include "dhcp6/names.h"
#include "utils/anonymize.h"

namespace decode {
namespace {

// A lifetime or a T1/T2 as whole seconds.
void jsonSeconds(JsonWriter& w, std::string_view key, base::Duration d) {
  JsonKey(w, key);
  // duration_cast truncates toward zero, so any fraction of a second is dropped.
  w.Int64(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// Declared ahead because jsonBody, defined before it, calls it for nested option lists.
void jsonOptions(JsonWriter& w, const dhcp6::OptionList& list);

void jsonIaid(JsonWriter& w, const dhcp6::Iaid& iaid) {
  JsonKey(w, "iaid");
  JsonString(w, base::HexByteText(iaid));
}

void jsonIp(JsonWriter& w, std::string_view key, const utils::IP& ip) {
  JsonKey(w, key);
  JsonString(w, utils::IPText(ip));
}

// The fields of each kind that has them; the short text form for the rest.
void jsonBody(JsonWriter& w, uint16_t code, const dhcp6::OptionBody& body) {
  // Kinds with no branch below fall to the final else and are written as their short text form.
  std::visit(
      [&](const auto& v) {
        using K = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<K, dhcp6::GenericOption>) {
          JsonKey(w, "data");
          JsonHex(w, v.data);
        } else if constexpr (std::is_same_v<K, dhcp6::DuidOption>) {
          // The DUID is encoded back to its wire bytes so the hex field matches what was on the
          // link.
          base::Writer bytes;
          dhcp6::EncodeDuid(v.duid, bytes);
          JsonKey(w, "duid");
          JsonHex(w, bytes.Data());
          JsonWireText(w, "duid_text", dhcp6::DuidText(v.duid));
        } else if constexpr (std::is_same_v<K, dhcp6::IaNa> || std::is_same_v<K, dhcp6::IaPd>) {
          jsonIaid(w, v.iaid);
          jsonSeconds(w, "t1", v.t1);
          jsonSeconds(w, "t2", v.t2);
          jsonOptions(w, v.options);
        } else if constexpr (std::is_same_v<K, dhcp6::IaTa>) {
          jsonIaid(w, v.iaid);
          jsonOptions(w, v.options);
        } else if constexpr (std::is_same_v<K, dhcp6::IaAddress>) {
          jsonIp(w, "address", v.addr);
          jsonSeconds(w, "preferred", v.preferred);
          jsonSeconds(w, "valid", v.valid);
          jsonOptions(w, v.options);
        } else if constexpr (std::is_same_v<K, dhcp6::IaPrefix>) {
          JsonKey(w, "prefix");
          // A prefix that tests false is written as JSON null, so the key is always present.
          if (v.prefix)
            JsonString(w, utils::IPNetText(v.prefix));
          else
            w.Null();
          jsonSeconds(w, "preferred", v.preferred);
          jsonSeconds(w, "valid", v.valid);
          jsonOptions(w, v.options);
        } else if constexpr (std::is_same_v<K, dhcp6::RelayMessageOption>) {
          JsonKey(w, "message");
          // Recursion: a relayed message nests a full message object, and that message may contain
          // a relay option of its own.
          JsonMessage(w, v.message);
        } else if constexpr (std::is_same_v<K, dhcp6::StatusCode>) {
          JsonKey(w, "status");
          w.Uint(v.code);
          JsonKey(w, "status_name");
          JsonString(w, dhcp6::StatusCodeName(v.code));
          JsonWireText(w, "message", v.message);
        } else if constexpr (std::is_same_v<K, dhcp6::ElapsedTime>) {
          JsonKey(w, "elapsed_ms");
          w.Int64(std::chrono::duration_cast<std::chrono::milliseconds>(v.elapsed).count());
        } else if constexpr (std::is_same_v<K, dhcp6::OptionRequest>) {
          JsonKey(w, "codes");
          w.StartArray();
          for (uint16_t c : v.codes) w.Uint(c);
          w.EndArray();
        } else if constexpr (std::is_same_v<K, dhcp6::AddressList>) {
          JsonKey(w, "addresses");
          w.StartArray();
          for (const utils::IP& ip : v.addrs) JsonString(w, utils::IPText(ip));
          w.EndArray();
        } else if constexpr (std::is_same_v<K, dhcp6::InterfaceId>) {
          JsonKey(w, "id");
          JsonHex(w, v.id);
        } else if constexpr (std::is_same_v<K, dhcp6::RemoteId>) {
          JsonKey(w, "enterprise");
          w.Uint(v.enterprise_number);
          JsonKey(w, "id");
          JsonHex(w, v.remote_id);
        } else if constexpr (std::is_same_v<K, dhcp6::VendorOpts>) {
          JsonKey(w, "enterprise");
          w.Uint(v.enterprise_number);
          jsonOptions(w, v.suboptions);
        } else if constexpr (std::is_same_v<K, dhcp6::FourRd>) {
          jsonOptions(w, v.options);
        } else if constexpr (std::is_same_v<K, dhcp6::NtpServer>) {
          jsonOptions(w, v.suboptions);
        } else {
          // The short text may contain wire bytes, so it goes through JsonWireText and can become
          // "text_hex".
          std::string text;
          dhcp6::AppendShortText(text, code, v);
          JsonWireText(w, "text", text);
        }
      },
      body);
}

void jsonOptions(JsonWriter& w, const dhcp6::OptionList& list) {
  JsonKey(w, "options");
  w.StartArray();
  // The list is written in order, with duplicates as they are.
  for (const dhcp6::Option& o : list) {
    w.StartObject();
    JsonKey(w, "code");
    w.Uint(o.code);
    JsonKey(w, "name");
    JsonString(w, dhcp6::OptionCodeName(o.code));
    jsonBody(w, o.code, o.body);
    w.EndObject();
  }
  w.EndArray();
}

}  // namespace

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // The lead byte fixes the sequence length and supplies its top bits; a continuation byte or
    // any byte from 0xf8 up is refused as a lead.
    if ((c & 0xe0) == 0xc0) {
      len = 2;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      len = 3;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off at the end of the text is invalid.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      // Six bits per continuation byte. For example 0xc1 0x81 gives (0x01 << 6) | 0x01 = 0x41,
      // which is under 0x80 and so refused below as overlong.
      cp = cp << 6 | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
      return false;
    // Moves past the whole sequence only after every check has passed.
    i += len;
  }
  return true;
}

void JsonKey(JsonWriter& w, std::string_view key) {
  // The size is narrowed to RapidJSON's SizeType.
  w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

void JsonString(JsonWriter& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void JsonHex(JsonWriter& w, base::ByteView bytes) {
  std::string hex;
  base::AppendHexDigits(hex, bytes);
  JsonString(w, hex);
}

void JsonWireText(JsonWriter& w, std::string_view key, std::string_view text) {
  // Valid text keeps its key; otherwise the key gets "_hex" and the raw bytes are written as hex,
  // so the field is never dropped.
  if (ValidUtf8(text)) {
    JsonKey(w, key);
    JsonString(w, text);
    return;
  }
  std::string hex_key(key);
  hex_key += "_hex";
  JsonKey(w, hex_key);
  JsonHex(w, base::ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void JsonAddress(JsonWriter& w, const capture::Address& a) { JsonString(w, utils::IPText(a)); }

namespace {

// The date and time down to the second, formatted once per second: a busy
// capture has thousands of frames in each.
struct TimeCache {
  // No real time maps to INT64_MIN seconds, so the first call always formats.
  int64_t second = INT64_MIN;
  std::string text;  // "YYYY-MM-DDTHH:MM:SS.", or empty past gmtime's range
};

}  // namespace

void AppendTimeText(std::string& out, int64_t time_ns) {
  // One cache per thread, so threads never share it and need no lock.
  static thread_local TimeCache cache;
  // Division truncates toward zero, so a negative remainder is moved into range. For example -1 ns
  // gives secs -1 and ns 999999999, which prints as 1969-12-31T23:59:59.999999Z.
  int64_t secs = time_ns / 1'000'000'000;
  int64_t ns = time_ns % 1'000'000'000;
  if (ns < 0) {
    ns += 1'000'000'000;
    --secs;
  }
  if (secs != cache.second) {
    cache.second = secs;
    cache.text.clear();
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    // When gmtime_r fails the text stays empty, and that failure is cached for the second like a
    // success.
    if (gmtime_r(&t, &tm) != nullptr)
      cache.text = base::Sprintf("%04d-%02d-%02dT%02d:%02d:%02d.", tm.tm_year + 1900,
                                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  }
  if (cache.text.empty()) {
    out += "(time out of range)";
    return;
  }
  out += cache.text;
  char digits[6];
  // Nanoseconds are truncated to microseconds and written as six zero-padded digits, so 1000 ns
  // becomes "000001".
  auto us = static_cast<uint32_t>(ns / 1000);
  for (int i = 5; i >= 0; --i, us /= 10) digits[i] = static_cast<char>('0' + us % 10);
  out.append(digits, sizeof digits);
  out += 'Z';
}

std::string TimeText(int64_t time_ns) {
  std::string out;
  AppendTimeText(out, time_ns);
  return out;
}

void JsonMessage(JsonWriter& w, const dhcp6::Message& m) {
  // Every message alternative has a type field, so the generic lambda compiles for each of them.
  const uint8_t type = std::visit([](const auto& v) { return v.type; }, m);
  w.StartObject();
  JsonKey(w, "type");
  w.Uint(type);
  JsonKey(w, "type_name");
  JsonString(w, dhcp6::MessageTypeName(type));
  if (auto* cs = std::get_if<dhcp6::ClientServerMessage>(&m)) {
    JsonKey(w, "xid");
    JsonString(w, dhcp6::TransactionIdText(cs->xid));
    jsonOptions(w, cs->options);
  } else {
    // Any message that is not client-server is read as a relay message.
    const auto& r = std::get<dhcp6::RelayMessage>(m);
    JsonKey(w, "hop_count");
    w.Uint(r.hop_count);
    jsonIp(w, "link_addr", r.link_addr);
    jsonIp(w, "peer_addr", r.peer_addr);
    jsonOptions(w, r.options);
  }
  w.EndObject();
}

}  // namespace decode
