// Appending forms of the long texts.
//
// Options and messages nest as deep as a datagram allows (a 4RD option costs
// four bytes a level), and every level of a long form is indented two
// columns further than the one around it, so the text of a deep datagram is
// large. Each function here writes its text at the end of `out` instead of
// returning it, so that every level writes into one buffer and the cost stays
// in proportion to the text. The string-returning LongText functions are
// these with a fresh buffer.
//
// A kind with a nested list or message may offer
//   void AppendLongText(std::string& out, uint16_t code, const K& v, int indent);
// beside its LongText; the option-list layout uses it when it is declared
// here (or in any header that option_list.cc includes).
//
// Short forms work the same way: a kind may offer
//   void AppendShortText(std::string& out, uint16_t code, const K& v);
// beside its ShortText (then that with a fresh buffer), and the list forms
// write it straight into the text they build instead of copying a string
// made for each option. Every kind does, so that a trace line costs few
// allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dhcp6/option.h"

namespace dhcp6 {

// The option-list long form (the one owner of the indentation rule).
void AppendOptionListLongText(std::string& out, const OptionList& list, int indent);
// The option's long form when its kind has one, else its short form.
void AppendLongText(std::string& out, const Option& o, int indent);

void AppendLongText(std::string& out, const ClientServerMessage& m, int indent);
void AppendLongText(std::string& out, const RelayMessage& m, int indent);
void AppendLongText(std::string& out, const Message& m, int indent);

// About how long the message's long form is, counted from its options
// without writing it: what to reserve before appending it, so that the text
// is seldom moved as it grows.
size_t LongTextSizeHint(const ClientServerMessage& m, int indent);
size_t LongTextSizeHint(const RelayMessage& m, int indent);
size_t LongTextSizeHint(const Message& m, int indent);

// The option-list short form: "[" short forms joined by single spaces "]".
void AppendOptionListShortText(std::string& out, const OptionList& list);
// The option's short form.
void AppendShortText(std::string& out, const Option& o);

void AppendShortText(std::string& out, uint16_t code, const GenericOption& v);
void AppendShortText(std::string& out, uint16_t code, const DuidOption& v);
void AppendShortText(std::string& out, uint16_t code, const InterfaceId& v);
void AppendShortText(std::string& out, uint16_t code, const RemoteId& v);
void AppendShortText(std::string& out, uint16_t code, const ClientLinkLayerAddr& v);
void AppendShortText(std::string& out, uint16_t code, const IaNa& v);
void AppendShortText(std::string& out, uint16_t code, const IaTa& v);
void AppendShortText(std::string& out, uint16_t code, const IaAddress& v);
void AppendShortText(std::string& out, uint16_t code, const IaPd& v);
void AppendShortText(std::string& out, uint16_t code, const IaPrefix& v);
void AppendShortText(std::string& out, uint16_t code, const RelayMessageOption& v);
void AppendShortText(std::string& out, uint16_t code, const FourRd& v);
void AppendShortText(std::string& out, uint16_t code, const FourRdMapRule& v);
void AppendShortText(std::string& out, uint16_t code, const FourRdNonMapRule& v);
void AppendShortText(std::string& out, uint16_t code, const OptionRequest& v);
void AppendShortText(std::string& out, uint16_t code, const ElapsedTime& v);
void AppendShortText(std::string& out, uint16_t code, const StatusCode& v);
void AppendShortText(std::string& out, uint16_t code, const UserClass& v);
void AppendShortText(std::string& out, uint16_t code, const VendorClass& v);
void AppendShortText(std::string& out, uint16_t code, const VendorOpts& v);
void AppendShortText(std::string& out, uint16_t code, const AddressList& v);
void AppendShortText(std::string& out, uint16_t code, const InfoRefreshTime& v);
void AppendShortText(std::string& out, uint16_t code, const BootFileUrl& v);
void AppendShortText(std::string& out, uint16_t code, const BootFileParams& v);
void AppendShortText(std::string& out, uint16_t code, const ClientArchType& v);
void AppendShortText(std::string& out, uint16_t code, const NetworkInterfaceId& v);
void AppendShortText(std::string& out, uint16_t code, const RelaySourcePort& v);
void AppendShortText(std::string& out, uint16_t code, const DomainSearchList& v);
void AppendShortText(std::string& out, uint16_t code, const ClientFqdn& v);
void AppendShortText(std::string& out, uint16_t code, const NtpServer& v);
void AppendShortText(std::string& out, uint16_t code, const NtpAddress& v);
void AppendShortText(std::string& out, uint16_t code, const NtpServerFqdn& v);
void AppendShortText(std::string& out, uint16_t code, const Dhcp4MessageOption& v);

void AppendLongText(std::string& out, uint16_t code, const IaPd& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const Dhcp4MessageOption& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const IaNa& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const IaTa& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const IaAddress& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const RelayMessageOption& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const FourRd& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const VendorOpts& v, int indent);

}  // namespace dhcp6
