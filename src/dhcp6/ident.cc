// Identifier options: DUIDs (RFC 8415 section 11), Client and Server
// Identifier, Interface-Id (RFC 8415), Remote-Id (RFC 4649) and Client
// Link-Layer Address (RFC 6939).
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/name_table.h"
#include "base/text.h"
#include "dhcp6/text_forms.h"
#include "dhcp6/names.h"
#include "dhcp6/option.h"
#include "utils/registries.h"

namespace dhcp6 {

using base::Error;
using base::Result;

namespace {

// DUID type codes, read from and written as the first two bytes; any other type value is kept as
// DuidOpaque.
constexpr uint16_t kDuidLlt = 1;
constexpr uint16_t kDuidEn = 2;
constexpr uint16_t kDuidLl = 3;
constexpr uint16_t kDuidUuid = 4;

// The fields after the DUID type, read from their own Reader so that failure
// positions count from the first byte after the type.
Result<Duid> decodeDuidBody(uint16_t type, base::ByteView body) {
  base::Reader r(body);
  switch (type) {
    // DUID-LLT needs at least 6 body bytes: a 2-byte hardware type, then a 4-byte time. Whatever
    // follows, possibly nothing, is the link-layer address. A shorter body returns the Reader's
    // error.
    case kDuidLlt: {
      DuidLlt d;
      auto hw = r.U16();
      if (!hw) return hw.error();
      auto time = r.U32();
      if (!time) return time.error();
      d.hw_type = *hw;
      d.time = *time;
      d.link_layer_addr = base::ToBytes(r.Rest());
      return Duid(std::move(d));
    }
    // A 4-byte enterprise number, then the rest as the identifier, which may be empty.
    case kDuidEn: {
      DuidEn d;
      auto en = r.U32();
      if (!en) return en.error();
      d.enterprise_number = *en;
      d.identifier = base::ToBytes(r.Rest());
      return Duid(std::move(d));
    }
    // A 2-byte hardware type, then the rest as the link-layer address, which may be empty.
    case kDuidLl: {
      DuidLl d;
      auto hw = r.U16();
      if (!hw) return hw.error();
      d.hw_type = *hw;
      d.link_layer_addr = base::ToBytes(r.Rest());
      return Duid(std::move(d));
    }
    case kDuidUuid: {
      // Unlike the other kinds, DUID-UUID allows no trailing bytes: a 15- or 17-byte body fails,
      // with its length in the message.
      if (body.size() != 16) {
        return Error{base::Sprintf("buffer is length %zu, DUID-UUID must be exactly 16 bytes",
                                   body.size())};
      }
      DuidUuid d;
      std::copy(body.begin(), body.end(), d.uuid.begin());
      return Duid(d);
    }
    default:
      // Unknown types keep the type and every body byte, so EncodeDuid writes them back unchanged.
      return Duid(DuidOpaque{type, base::ToBytes(body)});
  }
}

}  // namespace

// ---- DUID -----------------------------------------------------------------

Result<Duid> DecodeDuid(base::ByteView data) {
  // A body may be empty but the type may not. With 1 byte the error is the kBufferTooShort text
  // followed by "have 1 bytes, want 2 bytes", the same shape as the Reader's failures.
  if (data.size() < 2) {
    return Error{base::Sprintf("%s: have %zu bytes, want 2 bytes", base::kBufferTooShort,
                               data.size())};
  }
  // Big-endian: the bytes 00 03 give type 3, DUID-LL.
  auto type = static_cast<uint16_t>(data[0] << 8 | data[1]);
  return decodeDuidBody(type, data.subspan(2));
}

void EncodeDuid(const Duid& duid, base::Writer& w) {
  // Writes the type, then the fields in the order decodeDuidBody reads them. A DuidOpaque built
  // with a type from 1 to 4 would be read back as that kind instead. For type 4 without exactly 16
  // data bytes, that read fails.
  std::visit(
      [&w](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, DuidLlt>) {
          w.U16(kDuidLlt);
          w.U16(d.hw_type);
          w.U32(d.time);
          w.Append(d.link_layer_addr);
        } else if constexpr (std::is_same_v<D, DuidEn>) {
          w.U16(kDuidEn);
          w.U32(d.enterprise_number);
          w.Append(d.identifier);
        } else if constexpr (std::is_same_v<D, DuidLl>) {
          w.U16(kDuidLl);
          w.U16(d.hw_type);
          w.Append(d.link_layer_addr);
        } else if constexpr (std::is_same_v<D, DuidUuid>) {
          w.U16(kDuidUuid);
          w.Append(d.uuid);
        } else {
          // This fails to compile if Duid gains an alternative that none of the branches above
          // handles.
          static_assert(std::is_same_v<D, DuidOpaque>);
          w.U16(d.type);
          w.Append(d.data);
        }
      },
      duid);
}

namespace {

// Builds each DUID kind's text. Hardware types print through utils::AppendHardwareTypeName and
// addresses through base::AppendHwAddrText.
void appendDuidText(std::string& out, const Duid& duid) {
  std::visit(
      [&out](const auto& d) {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, DuidLlt>) {
          out += "DUID-LLT{HWType=";
          utils::AppendHardwareTypeName(out, d.hw_type);
          out += " HWAddr=";
          base::AppendHwAddrText(out, d.link_layer_addr);
          out += " Time=";
          base::AppendDecimal(out, d.time);
          out += '}';
        } else if constexpr (std::is_same_v<D, DuidEn>) {
          // The identifier is written byte for byte, NUL bytes included.
          out += "DUID-EN{EnterpriseNumber=";
          base::AppendDecimal(out, d.enterprise_number);
          out += " EnterpriseIdentifier=";
          out.append(d.identifier.begin(), d.identifier.end());
          out += '}';
        } else if constexpr (std::is_same_v<D, DuidLl>) {
          out += "DUID-LL{HWType=";
          utils::AppendHardwareTypeName(out, d.hw_type);
          out += " HWAddr=";
          base::AppendHwAddrText(out, d.link_layer_addr);
          out += '}';
        } else if constexpr (std::is_same_v<D, DuidUuid>) {
          out += "DUID-UUID{";
          // The 16 UUID bytes print as hex byte text, as does an opaque DUID's data below.
          base::AppendHexByteText(out, d.uuid);
          out += '}';
        } else {
          out += "DUID-Opaque{Type=";
          base::AppendDecimal(out, d.type);
          out += " Data=";
          base::AppendHexByteText(out, d.data);
          out += '}';
        }
      },
      duid);
}

}  // namespace

// ---- Client Identifier (1), Server Identifier (2) --------------------------

template <>
Result<DuidOption> Decode<DuidOption>(base::ByteView data) {
  // Client and Server Identifier data is exactly one DUID, so a DecodeDuid failure is returned
  // unchanged.
  auto duid = DecodeDuid(data);
  if (!duid) return duid.error();
  return DuidOption{std::move(*duid)};
}

void Encode(const DuidOption& v, base::Writer& w) { EncodeDuid(v.duid, w); }

void AppendShortText(std::string& out, uint16_t code, const DuidOption& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  // The option name comes from the code, followed by the DUID's own text, e.g. DUID-LL{HWType=...
  // HWAddr=...}.
  appendDuidText(out, v.duid);
}

// ---- Interface-Id (18) --------------------------------------------------------

template <>
Result<InterfaceId> Decode<InterfaceId>(base::ByteView data) {
  // Data of any length, zero included, is accepted and copied as it is.
  return InterfaceId{base::ToBytes(data)};
}

void Encode(const InterfaceId& v, base::Writer& w) { w.Append(v.id); }

void AppendShortText(std::string& out, uint16_t code, const InterfaceId& v) {
  AppendOptionCodeName(out, code);
  out += ": ";
  base::AppendByteListText(out, v.id);
}

// ---- Remote-Id (37) -----------------------------------------------------------

template <>
Result<RemoteId> Decode<RemoteId>(base::ByteView data) {
  base::Reader r(data);
  // Fewer than 4 bytes fail at the enterprise number; the remote id after it may be empty.
  auto en = r.U32();
  if (!en) return en.error();
  return RemoteId{*en, base::ToBytes(r.Rest())};
}

void Encode(const RemoteId& v, base::Writer& w) {
  w.U32(v.enterprise_number);
  w.Append(v.remote_id);
}

void AppendShortText(std::string& out, uint16_t code, const RemoteId& v) {
  AppendOptionCodeName(out, code);
  out += ": {EnterpriseNumber=";
  base::AppendDecimal(out, v.enterprise_number);
  out += " RemoteID=";
  base::AppendHexByteText(out, v.remote_id);
  out += '}';
}

// ---- Client Link-Layer Address (79) -----------------------------------------

template <>
Result<ClientLinkLayerAddr> Decode<ClientLinkLayerAddr>(base::ByteView data) {
  base::Reader r(data);
  // Fewer than 2 bytes fail at the link-layer type; the address after it may be empty.
  auto type = r.U16();
  if (!type) return type.error();
  return ClientLinkLayerAddr{*type, base::ToBytes(r.Rest())};
}

void Encode(const ClientLinkLayerAddr& v, base::Writer& w) {
  w.U16(v.link_layer_type);
  w.Append(v.addr);
}

void AppendShortText(std::string& out, uint16_t code, const ClientLinkLayerAddr& v) {
  AppendOptionCodeName(out, code);
  out += ": Type=";
  utils::AppendHardwareTypeName(out, v.link_layer_type);
  out += " LinkLayerAddress=";
  base::AppendHwAddrText(out, v.addr);
}

}  // namespace dhcp6
