// Message framing (RFC 8415) and the message text forms.
#pragma once

#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "dhcp6/option.h"

namespace dhcp6 {

// A client/server message: at least the 4-byte header; types 12 and 13 are
// refused ("wrong message type"), every other type is accepted.
base::Result<ClientServerMessage> DecodeClientServerMessage(base::ByteView data);
// A relay message: type 12 or 13, hop count, link and peer address.
base::Result<RelayMessage> DecodeRelayMessage(base::ByteView data);
// Either kind, chosen by the first byte.
base::Result<Message> DecodeMessage(base::ByteView data);

void Encode(const ClientServerMessage& m, base::Writer& w);
void Encode(const RelayMessage& m, base::Writer& w);
void EncodeMessage(const Message& m, base::Writer& w);
base::Bytes EncodeToBytes(const ClientServerMessage& m);

// "0x" and six lowercase hex digits.
std::string TransactionIdText(const TransactionId& xid);

// Long forms follow the option-list indentation rule. A client/server
// message writes nothing before "Message{" and puts the indent before its
// closing brace; a relay message puts the indent before "RelayMessage{" and
// none before its closing brace.
std::string LongText(const ClientServerMessage& m, int indent);
std::string LongText(const RelayMessage& m, int indent);
std::string MessageLongText(const Message& m, int indent);
// "Message(MessageType=%s, TransactionID=%s, %d options)"
std::string ShortText(const ClientServerMessage& m);
// "RelayMessage(MessageType=%s, HopCount=%d, LinkAddr=%s, PeerAddr=%s, %d options)"
std::string ShortText(const RelayMessage& m);
std::string MessageShortText(const Message& m);

}  // namespace dhcp6
