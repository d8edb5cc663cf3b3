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
#pragma once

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

void AppendLongText(std::string& out, uint16_t code, const IaNa& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const IaTa& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const IaAddress& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const RelayMessageOption& v, int indent);
void AppendLongText(std::string& out, uint16_t code, const FourRd& v, int indent);

}  // namespace dhcp6
