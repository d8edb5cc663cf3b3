/*
 * Decodes, encodes and prints DHCPv6 messages. DecodeMessage peeks at the first byte and hands the
 * whole buffer to the relay or client/server decoder, each of which reads its header again from
 * the start and passes the remaining bytes to DecodeOptionList with kOptionDispatch. The encoders
 * write the same fields in the same order. Long forms append into one caller-owned string, and the
 * string-returning forms reserve LongTextSizeHint first. The Relay Message option (9) carries a
 * whole message, decoded and printed through these same functions.
 */
#include "dhcp6/message.h"

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "utils/anonymize.h"

namespace dhcp6 {

using base::Error;
using base::Reader;
using base::Result;

namespace {

bool isRelayType(uint8_t t) { return t == kRelayForw || t == kRelayRepl; }

}  // namespace

// Only header failures get the kHeader prefix; option-list errors such as "buffer contains unread
// bytes" are returned unchanged.
Result<ClientServerMessage> DecodeClientServerMessage(base::ByteView data) {
  constexpr const char kHeader[] = "failed to parse DHCPv6 header: ";
  Reader r(data);
  ClientServerMessage m;
  auto type = r.U8();
  if (!type) return Error{kHeader + type.error().message};
  // Checked before the transaction ID is read, so a relay type byte gives "wrong message type"
  // even in a buffer too short for a header.
  if (isRelayType(*type)) return Error{"wrong message type"};
  auto xid = r.Fixed<3>();
  if (!xid) return Error{kHeader + xid.error().message};
  m.type = *type;
  m.xid = *xid;
  // Option positions in errors count from the start of this remainder, not from the message start.
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  m.options = std::move(*options);
  return m;
}

// The header is 34 bytes: type, hop count and two 16-byte addresses; a peer-address failure
// reports position 18.
Result<RelayMessage> DecodeRelayMessage(base::ByteView data) {
  constexpr const char kHeader[] = "Error parsing RelayMessage header: ";
  Reader r(data);
  RelayMessage m;
  auto type = r.U8();
  if (!type) return Error{kHeader + type.error().message};
  if (!isRelayType(*type)) return Error{"wrong message type"};
  auto hops = r.U8();
  if (!hops) return Error{kHeader + hops.error().message};
  auto link = r.Fixed<16>();
  if (!link) return Error{kHeader + link.error().message};
  auto peer = r.Fixed<16>();
  if (!peer) return Error{kHeader + peer.error().message};
  m.type = *type;
  m.hop_count = *hops;
  m.link_addr = utils::IP(*link);
  m.peer_addr = utils::IP(*peer);
  auto options = DecodeOptionList(r.Rest(), kOptionDispatch);
  if (!options) return options.error();
  m.options = std::move(*options);
  return m;
}

// Only the type is read here; on an empty buffer the reader's error is returned with no header
// prefix.
Result<Message> DecodeMessage(base::ByteView data) {
  Reader r(data);
  auto type = r.U8();
  if (!type) return type.error();
  if (isRelayType(*type)) {
    auto m = DecodeRelayMessage(data);
    if (!m) return m.error();
    return Message(std::move(*m));
  }
  auto m = DecodeClientServerMessage(data);
  if (!m) return m.error();
  return Message(std::move(*m));
}

void Encode(const ClientServerMessage& m, base::Writer& w) {
  w.U8(m.type);
  w.Append(m.xid);
  EncodeOptionList(m.options, w);
}

void Encode(const RelayMessage& m, base::Writer& w) {
  w.U8(m.type);
  w.U8(m.hop_count);
  w.Append(utils::To16(m.link_addr));
  w.Append(utils::To16(m.peer_addr));
  EncodeOptionList(m.options, w);
}

void EncodeMessage(const Message& m, base::Writer& w) {
  // std::visit picks the Encode overload that matches the held alternative.
  std::visit([&w](const auto& msg) { Encode(msg, w); }, m);
}

base::Bytes EncodeToBytes(const ClientServerMessage& m) {
  base::Writer w;
  Encode(m, w);
  return std::move(w).Take();
}

std::string TransactionIdText(const TransactionId& xid) { return base::HexByteText(xid); }

// No indent goes before "Message{", since the caller's text precedes it on that line. Inner lines
// get indent plus two spaces and the closing brace gets indent, so at indent 3 the fields sit at
// column 5 and the brace at column 3.
void AppendLongText(std::string& out, const ClientServerMessage& m, int indent) {
  const size_t s = static_cast<size_t>(indent);
  out += "Message{\n";
  out.append(s, ' ') += "  MessageType=";
  AppendMessageTypeName(out, m.type);
  out += '\n';
  out.append(s, ' ') += "  TransactionID=";
  base::AppendHexByteText(out, m.xid);
  out += '\n';
  out.append(s, ' ') += "  Options: ";
  AppendOptionListLongText(out, m.options, indent + 2);
  out += '\n';
  out.append(s, ' ') += '}';
}

// The reverse layout: indent before "RelayMessage{", none before the closing brace, which comes
// right after a newline.
void AppendLongText(std::string& out, const RelayMessage& m, int indent) {
  const size_t s = static_cast<size_t>(indent);
  out.append(s, ' ') += "RelayMessage{\n";
  out.append(s, ' ') += "  MessageType=";
  AppendMessageTypeName(out, m.type);
  out += '\n';
  out.append(s, ' ') += "  HopCount=";
  base::AppendDecimal(out, m.hop_count);
  out += '\n';
  out.append(s, ' ') += "  LinkAddr=";
  utils::AppendIPText(out, m.link_addr.View());
  out += '\n';
  out.append(s, ' ') += "  PeerAddr=";
  utils::AppendIPText(out, m.peer_addr.View());
  out += '\n';
  out.append(s, ' ') += "  Options: ";
  AppendOptionListLongText(out, m.options, indent + 2);
  out += "\n}";
}

void AppendLongText(std::string& out, const Message& m, int indent) {
  std::visit([&out, indent](const auto& msg) { AppendLongText(out, msg, indent); }, m);
}

// Reserving the size hint up front keeps the string from being moved repeatedly as the nested text
// grows.
std::string LongText(const ClientServerMessage& m, int indent) {
  std::string out;
  out.reserve(LongTextSizeHint(m, indent));
  AppendLongText(out, m, indent);
  return out;
}

std::string LongText(const RelayMessage& m, int indent) {
  std::string out;
  out.reserve(LongTextSizeHint(m, indent));
  AppendLongText(out, m, indent);
  return out;
}

std::string MessageLongText(const Message& m, int indent) {
  std::string out;
  out.reserve(LongTextSizeHint(m, indent));
  AppendLongText(out, m, indent);
  return out;
}

// The option count is the top-level list size only; options are not printed.
std::string ShortText(const ClientServerMessage& m) {
  return "Message(MessageType=" + MessageTypeName(m.type) +
         ", TransactionID=" + TransactionIdText(m.xid) + ", " + std::to_string(m.options.size()) +
         " options)";
}

std::string ShortText(const RelayMessage& m) {
  return "RelayMessage(MessageType=" + MessageTypeName(m.type) +
         ", HopCount=" + std::to_string(m.hop_count) + ", LinkAddr=" + utils::IPText(m.link_addr) +
         ", PeerAddr=" + utils::IPText(m.peer_addr) + ", " + std::to_string(m.options.size()) +
         " options)";
}

std::string MessageShortText(const Message& m) {
  return std::visit([](const auto& msg) { return ShortText(msg); }, m);
}

// ---- Relay Message (9): one whole message ---------------------------------

template <>
Result<RelayMessageOption> Decode<RelayMessageOption>(base::ByteView data) {
  // Any decode failure of the inner message becomes the option's failure, with its message
  // unchanged.
  auto m = DecodeMessage(data);
  if (!m) return m.error();
  return RelayMessageOption{std::move(*m)};
}

void Encode(const RelayMessageOption& v, base::Writer& w) { EncodeMessage(v.message, w); }

void AppendShortText(std::string& out, uint16_t code, const RelayMessageOption& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  out += MessageShortText(v.message);
}

// The message gets the same indent, so a client/server message continues right after ": " while a
// relay message writes its indent there first.
void AppendLongText(std::string& out, uint16_t code, const RelayMessageOption& v, int indent) {
  AppendOptionCodeName(out, code);
  out += ": ";
  AppendLongText(out, v.message, indent);
}

}  // namespace dhcp6
