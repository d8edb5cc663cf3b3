#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"

namespace dhcp6 {

using base::Error;
using base::Result;

namespace {

// The position of kind K in OptionBody.
template <class K, size_t I = 0>
constexpr uint8_t kindIndex() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, OptionBody>, K>) {
    return static_cast<uint8_t>(I);
  } else {
    return kindIndex<K, I + 1>();
  }
}

// One row of a dispatch table: a code and the kind it selects. The second
// template argument states whether the kind has a long text form; it must
// agree with the kind's functions, or the table does not compile.
template <class K, bool kLong>
constexpr uint8_t kind() {
  static_assert(kHasLongText<K> == kLong,
                "dispatch table and option kind disagree about the long text form");
  return kindIndex<K>();
}
constexpr bool kLong = true;
constexpr bool kShort = false;
constexpr uint8_t kNoKind = 0;  // GenericOption

struct Row {
  uint16_t code;
  uint8_t kind;
};

template <size_t N>
constexpr Dispatch makeDispatch(const Row (&rows)[N]) {
  Dispatch d;
  for (const Row& r : rows) d.kind_by_code[r.code] = r.kind;
  return d;
}

// Decoding into the body in place, one function per kind, indexed by the
// kind's position in OptionBody: the only pointers the dispatch needs.
template <class K>
Result<void> decodeInto(base::ByteView data, OptionBody& body) {
  auto v = Decode<K>(data);
  if (!v) return v.error();
  body.emplace<K>(std::move(*v));
  return {};
}

template <size_t... I>
constexpr std::array<DecodeFn, sizeof...(I)> makeDecoders(std::index_sequence<I...>) {
  return {&decodeInto<std::variant_alternative_t<I, OptionBody>>...};
}

constexpr auto kDecoders =
    makeDecoders(std::make_index_sequence<std::variant_size_v<OptionBody>>());

// Codes not listed are generic options (7, Preference, among them).
constexpr Row kOptionRows[] = {
    {0, kNoKind},  // code 0 has no kind

    // Identifiers.
    {kOptionClientId, kind<DuidOption, kShort>()},
    {kOptionServerId, kind<DuidOption, kShort>()},
    {kOptionInterfaceId, kind<InterfaceId, kShort>()},
    {kOptionRemoteId, kind<RemoteId, kShort>()},
    {kOptionClientLinkLayerAddr, kind<ClientLinkLayerAddr, kShort>()},

    // Identity associations, relayed messages, 4RD.
    {kOptionIaNa, kind<IaNa, kLong>()},
    {kOptionIaTa, kind<IaTa, kLong>()},
    {kOptionIaAddress, kind<IaAddress, kLong>()},
    {kOptionRelayMessage, kind<RelayMessageOption, kLong>()},
    {kOptionFourRd, kind<FourRd, kLong>()},
    {kOptionFourRdMapRule, kind<FourRdMapRule, kShort>()},
    {kOptionFourRdNonMapRule, kind<FourRdNonMapRule, kShort>()},

    // Prefix delegation.
    {kOptionIaPd, kind<IaPd, kLong>()},
    {kOptionIaPrefix, kind<IaPrefix, kShort>()},

    // Simple options.
    {kOptionRequest, kind<OptionRequest, kShort>()},
    {kOptionElapsedTime, kind<ElapsedTime, kShort>()},
    {kOptionStatusCode, kind<StatusCode, kShort>()},
    {kOptionUserClass, kind<UserClass, kShort>()},
    {kOptionVendorClass, kind<VendorClass, kShort>()},
    {kOptionVendorOpts, kind<VendorOpts, kLong>()},
    {kOptionDnsServers, kind<AddressList, kShort>()},
    {kOptionInfoRefreshTime, kind<InfoRefreshTime, kShort>()},
    {kOptionBootFileUrl, kind<BootFileUrl, kShort>()},
    {kOptionBootFileParams, kind<BootFileParams, kShort>()},
    {kOptionClientArchType, kind<ClientArchType, kShort>()},
    {kOptionNetworkInterfaceId, kind<NetworkInterfaceId, kShort>()},
    {kOptionDhcp4oDhcp6Server, kind<AddressList, kShort>()},
    {kOptionRelaySourcePort, kind<RelaySourcePort, kShort>()},

    // Domain names and DHCPv4.
    {kOptionDomainList, kind<DomainSearchList, kShort>()},
    {kOptionClientFqdn, kind<ClientFqdn, kShort>()},
    {kOptionNtpServer, kind<NtpServer, kShort>()},
    {kOptionDhcp4Message, kind<Dhcp4MessageOption, kLong>()},
};

constexpr Row kNtpRows[] = {
    {0, kNoKind},
    {kNtpServerAddress, kind<NtpAddress, kShort>()},
    {kNtpMulticastAddress, kind<NtpAddress, kShort>()},
    {kNtpServerFqdn, kind<NtpServerFqdn, kShort>()},
};

}  // namespace

const Dispatch kOptionDispatch = makeDispatch(kOptionRows);
const Dispatch kVendorSuboptionDispatch{};
const Dispatch kNtpSuboptionDispatch = makeDispatch(kNtpRows);

// ---- Generic option -------------------------------------------------------

template <>
Result<GenericOption> Decode<GenericOption>(base::ByteView data) {
  return GenericOption{base::ToBytes(data)};
}

void Encode(const GenericOption& v, base::Writer& w) { w.Append(v.data); }

void AppendShortText(std::string& out, uint16_t code, const GenericOption& v) {
  AppendOptionCodeName(out, code);
  if (v.data.empty()) return;
  out += ": ";
  base::AppendByteListText(out, v.data);
}

// ---- Lists ----------------------------------------------------------------

namespace {

// How many option headers the list holds, counted by a bare walk over the
// lengths, so that the list is allocated once. Malformed data stops the
// count; the decoding loop finds the fault.
size_t countOptions(base::ByteView data) {
  size_t n = 0;
  for (size_t pos = 0; data.size() - pos >= 4; ++n) {
    pos += 4 + (size_t{data[pos + 2]} << 8 | data[pos + 3]);
    if (pos > data.size()) break;
  }
  return n;
}

}  // namespace

Result<OptionList> DecodeOptionList(base::ByteView data, const Dispatch& dispatch) {
  base::Reader r(data);
  OptionList out;
  out.reserve(countOptions(data));
  while (r.Remaining() >= 4) {
    uint16_t code = *r.U16();
    uint16_t len = *r.U16();
    auto body = r.Take(len);
    if (!body) return body.error();
    // Built in place: lists nest as deep as a datagram allows, and this
    // frame is on the stack once per level.
    Option& o = out.emplace_back();
    o.code = code;
    const uint8_t kind_index =
        code < dispatch.kind_by_code.size() ? dispatch.kind_by_code[code] : kNoKind;
    if (kind_index == kNoKind) {
      o.body.emplace<GenericOption>(GenericOption{base::ToBytes(*body)});
      continue;
    }
    if (auto done = kDecoders[kind_index](*body, o.body); !done) return done.error();
  }
  if (auto done = r.Finish(); !done) return done.error();
  return out;
}

void EncodeOption(const Option& o, base::Writer& w) {
  w.PutOption(o.code, [&o](base::Writer& body) {
    std::visit([&body](const auto& v) { Encode(v, body); }, o.body);
  });
}

void EncodeOptionList(const OptionList& list, base::Writer& w) {
  for (const Option& o : list) EncodeOption(o, w);
}

bool HasLongText(const Option& o) {
  return std::visit([](const auto& v) { return kHasLongText<std::decay_t<decltype(v)>>; }, o.body);
}

void AppendShortText(std::string& out, const Option& o) {
  std::visit(
      [&out, &o](const auto& v) { AppendShortText(out, o.code, v); }, o.body);
}

std::string ShortText(const Option& o) {
  std::string out;
  AppendShortText(out, o);
  return out;
}

void AppendLongText(std::string& out, const Option& o, int indent) {
  std::visit(
      [&out, &o, indent](const auto& v) {
        if constexpr (kHasLongText<std::decay_t<decltype(v)>>) {
          AppendLongText(out, o.code, v, indent);
        } else {
          AppendShortText(out, o.code, v);
        }
      },
      o.body);
}

std::string LongText(const Option& o, int indent) {
  std::string out;
  AppendLongText(out, o, indent);
  return out;
}

void AppendOptionListShortText(std::string& out, const OptionList& list) {
  out += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ' ';
    AppendShortText(out, list[i]);
  }
  out += ']';
}

void AppendBracedOptionListShortText(std::string& out, const OptionList& list) {
  out += '{';
  AppendOptionListShortText(out, list);
  out += '}';
}

std::string OptionListShortText(const OptionList& list) {
  std::string out;
  AppendOptionListShortText(out, list);
  return out;
}

// The one place that lays out a nested list: entries at indent+2, the
// closing bracket at indent.
void AppendOptionListLongText(std::string& out, const OptionList& list, int indent) {
  if (list.empty()) {
    out += "[]";
    return;
  }
  const size_t pad = static_cast<size_t>(indent);
  out += "[\n";
  for (const Option& o : list) {
    out.append(pad + 2, ' ');
    AppendLongText(out, o, indent + 2);
    out += '\n';
  }
  out.append(pad, ' ');
  out += ']';
}

std::string OptionListLongText(const OptionList& list, int indent) {
  std::string out;
  AppendOptionListLongText(out, list, indent);
  return out;
}

// ---- Size hints for the long forms ----------------------------------------

namespace {

// A line of a long form: its indentation and a usual option text.
constexpr size_t kLineHint = 72;

size_t listSizeHint(const OptionList& list, size_t indent);

// A message's header lines and its options.
size_t messageSizeHint(const OptionList& options, size_t indent) {
  return 6 * (indent + 24) + listSizeHint(options, indent + 2);
}

const OptionList& optionsOf(const Message& m) {
  return std::visit([](const auto& msg) -> const OptionList& { return msg.options; }, m);
}

size_t optionSizeHint(const Option& o, size_t indent) {
  return std::visit(
      [indent](const auto& v) -> size_t {
        using K = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<K, GenericOption>) {
          return 4 * v.data.size();
        } else if constexpr (std::is_same_v<K, AddressList>) {
          return 40 * v.addrs.size();
        } else if constexpr (std::is_same_v<K, RelayMessageOption>) {
          return messageSizeHint(optionsOf(v.message), indent);
        } else if constexpr (std::is_same_v<K, Dhcp4MessageOption>) {
          return (16 + v.message->options.size()) * (indent + 32);
        } else if constexpr (requires { v.options; }) {
          return listSizeHint(v.options, indent + 2);
        } else if constexpr (requires { v.suboptions; }) {
          return listSizeHint(v.suboptions, indent + 2);
        } else {
          return 0;
        }
      },
      o.body);
}

size_t listSizeHint(const OptionList& list, size_t indent) {
  size_t n = indent + 4;
  for (const Option& o : list) n += indent + kLineHint + optionSizeHint(o, indent);
  return n;
}

}  // namespace

size_t LongTextSizeHint(const ClientServerMessage& m, int indent) {
  return messageSizeHint(m.options, static_cast<size_t>(std::max(indent, 0)));
}

size_t LongTextSizeHint(const RelayMessage& m, int indent) {
  return messageSizeHint(m.options, static_cast<size_t>(std::max(indent, 0)));
}

size_t LongTextSizeHint(const Message& m, int indent) {
  return messageSizeHint(optionsOf(m), static_cast<size_t>(std::max(indent, 0)));
}

const Option* FirstOption(const OptionList& list, uint16_t code) {
  for (const Option& o : list)
    if (o.code == code) return &o;
  return nullptr;
}

Option* FirstOption(OptionList& list, uint16_t code) {
  return const_cast<Option*>(FirstOption(std::as_const(list), code));
}

std::vector<const IaPrefix*> PrefixList(const IaPd& iapd) {
  std::vector<const IaPrefix*> out;
  for (const Option& o : iapd.options)
    if (const auto* p = std::get_if<IaPrefix>(&o.body); p && o.code == kOptionIaPrefix) out.push_back(p);
  return out;
}

}  // namespace dhcp6
