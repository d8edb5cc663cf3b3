// Appending forms of the texts: the long and short forms of messages, option
// lists and options.
//
// Options and messages nest as deep as a datagram allows (a 4RD option costs
// four bytes a level), and every level of a long form is indented two
// columns further than the one around it, so the text of a deep datagram is
// large. Each function here writes its text at the end of `out` instead of
// returning it, so that every level writes into one buffer and the cost stays
// in proportion to the text. The option kinds' own appending forms are
// declared with the model (option.h); the string-returning ShortText and
// LongText functions are these with a fresh buffer.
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
// A nested list on one line, as the IA kinds print it: "{[...]}".
void AppendBracedOptionListShortText(std::string& out, const OptionList& list);
// The text forms that IA_NA and IA_PD share: "%s: {IAID=%s T1=%s T2=%s
// Options=%s}" and "%s: IAID=%s T1=%s T2=%s Options=%s" with the long list.
void AppendIaShortText(std::string& out, uint16_t code, const Iaid& iaid, Duration t1,
                       Duration t2, const OptionList& options);
void AppendIaLongText(std::string& out, uint16_t code, const Iaid& iaid, Duration t1, Duration t2,
                      const OptionList& options, int indent);
// The option's short form.
void AppendShortText(std::string& out, const Option& o);

}  // namespace dhcp6
