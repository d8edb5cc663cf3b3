// The DHCPv6 message and option model.
//
// Every option is a 16-bit code and a value of the kind that the option
// dispatch gives that code; codes without a kind of their own are generic
// options. Kinds are plain structs in one closed variant: values compare with
// ==, copy freely and are never changed after decoding, so a decoded message
// can be handed between threads without locks. Option lists keep wire order
// and repeated codes.
//
// Per kind K there are free functions:
//   template <> Result<K> Decode<K>(ByteView data)    the option's data bytes
//   void Encode(const K&, Writer&)                    the data bytes back
//   void AppendShortText(std::string& out, uint16_t code, const K&)   one line
//   void AppendLongText(std::string& out, uint16_t code, const K&, int indent)
//                                                     only kinds with a long form
// The text forms write at the end of `out` (see long_text.h for why);
// ShortText and LongText below give them in a fresh string. A long form is
// given the column of its first character and writes no leading spaces on
// its first line; its later lines carry their own. It ends without a newline.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/box.h"
#include "base/bytes.h"
#include "base/result.h"
#include "base/text.h"
#include "dhcp4/message.h"
#include "dhcp6/codes.h"
#include "utils/domain_name.h"
#include "utils/ip.h"

namespace dhcp6 {

using base::Duration;

struct Option;
using OptionList = std::vector<Option>;  // wire order, repeats kept

using TransactionId = std::array<uint8_t, 3>;
using Iaid = std::array<uint8_t, 4>;

// Type, 3-byte transaction ID in wire order, options.
struct ClientServerMessage {
  uint8_t type = 0;
  TransactionId xid{};
  OptionList options;
  bool operator==(const ClientServerMessage&) const = default;
};

// RELAY-FORW (12) or RELAY-REPL (13): hop count, link and peer address
// (16 bytes each), options.
struct RelayMessage {
  uint8_t type = kRelayForw;
  uint8_t hop_count = 0;
  utils::IP link_addr;
  utils::IP peer_addr;
  OptionList options;
  bool operator==(const RelayMessage&) const = default;
};

using Message = std::variant<ClientServerMessage, RelayMessage>;

// ---- Option kinds -------------------------------------------------------

// Any code without a kind of its own: the data bytes as received.
struct GenericOption {
  base::Bytes data;
  bool operator==(const GenericOption&) const = default;
};

// DUIDs (RFC 8415), chosen by the 16-bit type that starts them.
struct DuidLlt {  // type 1
  uint16_t hw_type = 0;
  uint32_t time = 0;  // seconds since 2000-01-01 UTC, as on the wire
  base::Bytes link_layer_addr;
  bool operator==(const DuidLlt&) const = default;
};
struct DuidEn {  // type 2
  uint32_t enterprise_number = 0;
  base::Bytes identifier;
  bool operator==(const DuidEn&) const = default;
};
struct DuidLl {  // type 3
  uint16_t hw_type = 0;
  base::Bytes link_layer_addr;
  bool operator==(const DuidLl&) const = default;
};
struct DuidUuid {  // type 4
  std::array<uint8_t, 16> uuid{};
  bool operator==(const DuidUuid&) const = default;
};
struct DuidOpaque {  // every other type, 0 included
  uint16_t type = 0;
  base::Bytes data;
  bool operator==(const DuidOpaque&) const = default;
};
using Duid = std::variant<DuidLlt, DuidEn, DuidLl, DuidUuid, DuidOpaque>;

base::Result<Duid> DecodeDuid(base::ByteView data);
void EncodeDuid(const Duid& duid, base::Writer& w);
// The DUID as the Client and Server Identifier options print it, without the
// option's name ("DUID-LLT{HWType=... HWAddr=... Time=...}").
std::string DuidText(const Duid& duid);

// Client Identifier (1) and Server Identifier (2).
struct DuidOption {
  Duid duid;
  bool operator==(const DuidOption&) const = default;
};
// Interface-Id (18).
struct InterfaceId {
  base::Bytes id;
  bool operator==(const InterfaceId&) const = default;
};
// Remote-Id (37, RFC 4649).
struct RemoteId {
  uint32_t enterprise_number = 0;
  base::Bytes remote_id;
  bool operator==(const RemoteId&) const = default;
};
// Client Link-Layer Address (79, RFC 6939).
struct ClientLinkLayerAddr {
  uint16_t link_layer_type = 0;
  base::Bytes addr;
  bool operator==(const ClientLinkLayerAddr&) const = default;
};

// Identity associations. Lifetimes and T1/T2 are the 32-bit wire seconds;
// zero and all-ones have no special meaning.
struct IaNa {  // 3
  Iaid iaid{};
  Duration t1{}, t2{};
  OptionList options;
  bool operator==(const IaNa&) const = default;
};
struct IaTa {  // 4
  Iaid iaid{};
  OptionList options;
  bool operator==(const IaTa&) const = default;
};
struct IaAddress {  // 5
  utils::IP addr;  // 16 bytes as received
  Duration preferred{}, valid{};
  OptionList options;
  bool operator==(const IaAddress&) const = default;
};
struct IaPd {  // 25
  Iaid iaid{};
  Duration t1{}, t2{};
  OptionList options;
  bool operator==(const IaPd&) const = default;
};
// 26. Prefix length 0 on the wire means no prefix; 1-128 a network of the
// 16 bytes (host bits kept) with that many mask bits; above 128 a network
// without a mask.
struct IaPrefix {
  Duration preferred{}, valid{};
  std::optional<utils::IPNet> prefix;
  OptionList options;
  bool operator==(const IaPrefix&) const = default;
};
// Relay Message (9): one whole message, client/server or relay.
struct RelayMessageOption {
  Message message;
  bool operator==(const RelayMessageOption&) const = default;
};
// 4RD (97, RFC 7600): a bare option list.
struct FourRd {
  OptionList options;
  bool operator==(const FourRd&) const = default;
};
// 4RD Mapping Rule (98). The IPv4 prefix has no mask above 32 bits, the IPv6
// prefix none above 128.
struct FourRdMapRule {
  utils::IPNet prefix4;
  utils::IPNet prefix6;
  uint8_t ea_len = 0;
  bool wkp_authorized = false;
  bool operator==(const FourRdMapRule&) const = default;
};
// 4RD Non-Mapping Rule (99).
struct FourRdNonMapRule {
  bool hub_and_spoke = false;
  std::optional<uint8_t> traffic_class;
  uint16_t domain_pmtu = 0;
  bool operator==(const FourRdNonMapRule&) const = default;
};

// Simple options.
struct OptionRequest {  // 6; repeats are dropped on decoding
  std::vector<uint16_t> codes;
  bool operator==(const OptionRequest&) const = default;
};
struct ElapsedTime {  // 8; hundredths of a second on the wire
  Duration elapsed{};
  bool operator==(const ElapsedTime&) const = default;
};
struct StatusCode {  // 13
  uint16_t code = 0;
  std::string message;
  bool operator==(const StatusCode&) const = default;
};
struct UserClass {  // 15; at least one item
  std::vector<base::Bytes> items;
  bool operator==(const UserClass&) const = default;
};
struct VendorClass {  // 16; at least one item
  uint32_t enterprise_number = 0;
  std::vector<base::Bytes> items;
  bool operator==(const VendorClass&) const = default;
};
struct VendorOpts {  // 17; suboptions are generic options
  uint32_t enterprise_number = 0;
  OptionList suboptions;
  bool operator==(const VendorOpts&) const = default;
};
struct AddressList {  // DNS Recursive Name Server (23), DHCP 4o6 Server Address (88)
  std::vector<utils::IP> addrs;  // 16 bytes each
  bool operator==(const AddressList&) const = default;
};
struct InfoRefreshTime {  // 32
  Duration refresh{};
  bool operator==(const InfoRefreshTime&) const = default;
};
struct BootFileUrl {  // 59
  std::string url;
  bool operator==(const BootFileUrl&) const = default;
};
struct BootFileParams {  // 60
  std::vector<std::string> params;
  bool operator==(const BootFileParams&) const = default;
};
struct ClientArchType {  // 61; at least one, repeats kept
  std::vector<uint16_t> types;
  bool operator==(const ClientArchType&) const = default;
};
struct NetworkInterfaceId {  // 62
  uint8_t type = 0, major = 0, minor = 0;
  bool operator==(const NetworkInterfaceId&) const = default;
};
struct RelaySourcePort {  // 135
  uint16_t port = 0;
  bool operator==(const RelaySourcePort&) const = default;
};

// Domain name options.
struct DomainSearchList {  // 24
  utils::DomainNameList list;
  bool operator==(const DomainSearchList&) const = default;
};
struct ClientFqdn {  // 39
  uint8_t flags = 0;
  utils::DomainNameList name;
  bool operator==(const ClientFqdn&) const = default;
};
struct NtpServer {  // 56; suboptions under their own dispatch
  OptionList suboptions;
  bool operator==(const NtpServer&) const = default;
};
struct NtpAddress {  // NTP suboption 1 (server) or 2 (multicast)
  utils::IP addr;
  bool operator==(const NtpAddress&) const = default;
};
struct NtpServerFqdn {  // NTP suboption 3
  utils::DomainNameList fqdn;
  bool operator==(const NtpServerFqdn&) const = default;
};

// Encapsulated DHCPv4 Message (87, RFC 7341). The message is boxed: it is
// several times larger than any other kind, and every option is as large as
// its largest kind.
struct Dhcp4MessageOption {
  base::Box<dhcp4::Message> message;
  bool operator==(const Dhcp4MessageOption&) const = default;
};

using OptionBody =
    std::variant<GenericOption, DuidOption, InterfaceId, RemoteId, ClientLinkLayerAddr, IaNa, IaTa,
                 IaAddress, IaPd, IaPrefix, RelayMessageOption, FourRd, FourRdMapRule,
                 FourRdNonMapRule, OptionRequest, ElapsedTime, StatusCode, UserClass, VendorClass,
                 VendorOpts, AddressList, InfoRefreshTime, BootFileUrl, BootFileParams,
                 ClientArchType, NetworkInterfaceId, RelaySourcePort, DomainSearchList, ClientFqdn,
                 NtpServer, NtpAddress, NtpServerFqdn, Dhcp4MessageOption>;

struct Option {
  uint16_t code = 0;
  OptionBody body;
  bool operator==(const Option&) const = default;
};

// ---- Per-kind operations ------------------------------------------------

template <class K>
base::Result<K> Decode(base::ByteView data);

#define PDSCOUT_KIND_OPS(K)                                   \
  template <>                                                 \
  base::Result<K> Decode<K>(base::ByteView data);             \
  void Encode(const K& v, base::Writer& w);                   \
  void AppendShortText(std::string& out, uint16_t code, const K& v);
#define PDSCOUT_LONG_OPS(K) \
  void AppendLongText(std::string& out, uint16_t code, const K& v, int indent);

PDSCOUT_KIND_OPS(GenericOption)
PDSCOUT_KIND_OPS(DuidOption)
PDSCOUT_KIND_OPS(InterfaceId)
PDSCOUT_KIND_OPS(RemoteId)
PDSCOUT_KIND_OPS(ClientLinkLayerAddr)
PDSCOUT_KIND_OPS(IaNa)
PDSCOUT_LONG_OPS(IaNa)
PDSCOUT_KIND_OPS(IaTa)
PDSCOUT_LONG_OPS(IaTa)
PDSCOUT_KIND_OPS(IaAddress)
PDSCOUT_LONG_OPS(IaAddress)
PDSCOUT_KIND_OPS(IaPd)
PDSCOUT_LONG_OPS(IaPd)
PDSCOUT_KIND_OPS(IaPrefix)
PDSCOUT_KIND_OPS(RelayMessageOption)
PDSCOUT_LONG_OPS(RelayMessageOption)
PDSCOUT_KIND_OPS(FourRd)
PDSCOUT_LONG_OPS(FourRd)
PDSCOUT_KIND_OPS(FourRdMapRule)
PDSCOUT_KIND_OPS(FourRdNonMapRule)
PDSCOUT_KIND_OPS(OptionRequest)
PDSCOUT_KIND_OPS(ElapsedTime)
PDSCOUT_KIND_OPS(StatusCode)
PDSCOUT_KIND_OPS(UserClass)
PDSCOUT_KIND_OPS(VendorClass)
PDSCOUT_KIND_OPS(VendorOpts)
PDSCOUT_LONG_OPS(VendorOpts)
PDSCOUT_KIND_OPS(AddressList)
PDSCOUT_KIND_OPS(InfoRefreshTime)
PDSCOUT_KIND_OPS(BootFileUrl)
PDSCOUT_KIND_OPS(BootFileParams)
PDSCOUT_KIND_OPS(ClientArchType)
PDSCOUT_KIND_OPS(NetworkInterfaceId)
PDSCOUT_KIND_OPS(RelaySourcePort)
PDSCOUT_KIND_OPS(DomainSearchList)
PDSCOUT_KIND_OPS(ClientFqdn)
PDSCOUT_KIND_OPS(NtpServer)
PDSCOUT_KIND_OPS(NtpAddress)
PDSCOUT_KIND_OPS(NtpServerFqdn)
PDSCOUT_KIND_OPS(Dhcp4MessageOption)
PDSCOUT_LONG_OPS(Dhcp4MessageOption)

#undef PDSCOUT_KIND_OPS
#undef PDSCOUT_LONG_OPS

// Whether kind K has a long text form of its own.
template <class K>
inline constexpr bool kHasLongText =
    requires(std::string& out, const K& k) { AppendLongText(out, uint16_t{}, k, 0); };

// A kind's short form in a fresh string.
template <class K>
  requires requires(std::string& out, const K& k) { AppendShortText(out, uint16_t{}, k); }
std::string ShortText(uint16_t code, const K& v) {
  std::string out;
  AppendShortText(out, code, v);
  return out;
}

// A kind's long form in a fresh string.
template <class K>
  requires kHasLongText<K>
std::string LongText(uint16_t code, const K& v, int indent) {
  std::string out;
  AppendLongText(out, code, v, indent);
  return out;
}

// ---- Option lists and dispatch ------------------------------------------

// Decodes one option's data as the kind the dispatch gives its code, into
// the body of the option being built (in place, so that no body is moved
// between variants on the way).
using DecodeFn = base::Result<void> (*)(base::ByteView data, OptionBody& body);

// Code-to-kind table: for each code below 256, the kind's position in
// OptionBody. Position 0, GenericOption, is every code the table lacks, and
// all codes above 255 decode as generic options too. The table is bytes
// rather than function pointers so that it needs no relocation at start-up.
struct Dispatch {
  std::array<uint8_t, 256> kind_by_code{};
};
static_assert(std::variant_size_v<OptionBody> <= 256, "a kind's position must fit a byte");
static_assert(std::is_same_v<std::variant_alternative_t<0, OptionBody>, GenericOption>,
              "position 0 of OptionBody stands for codes without a kind");

// The option dispatch used at the top of messages and in every nested list.
extern const Dispatch kOptionDispatch;
// Vendor-specific Information suboptions: all generic.
extern const Dispatch kVendorSuboptionDispatch;
// NTP Server suboptions 1, 2 and 3.
extern const Dispatch kNtpSuboptionDispatch;

// While four or more bytes remain: code, length, data (which must fit), each
// decoded through the dispatch. One to three bytes left over fail. All or
// nothing: the first failure fails the list.
base::Result<OptionList> DecodeOptionList(base::ByteView data, const Dispatch& dispatch);

void EncodeOption(const Option& o, base::Writer& w);
void EncodeOptionList(const OptionList& list, base::Writer& w);

bool HasLongText(const Option& o);
std::string ShortText(const Option& o);
// The long form when the kind has one, else the short form.
std::string LongText(const Option& o, int indent);

// "[" short forms joined by single spaces "]".
std::string OptionListShortText(const OptionList& list);
// "[]" when empty; otherwise "[", a line per option at indent+2 (its long
// form at indent+2, or its short form), and indent spaces and "]".
std::string OptionListLongText(const OptionList& list, int indent);

// The first option of `list` with `code` (not searched deeper), or null.
const Option* FirstOption(const OptionList& list, uint16_t code);
Option* FirstOption(OptionList& list, uint16_t code);

// The IA Prefix options of an IA_PD's own list, in order (not searched
// deeper).
std::vector<const IaPrefix*> PrefixList(const IaPd& iapd);

}  // namespace dhcp6
