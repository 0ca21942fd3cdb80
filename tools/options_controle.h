// pelvaro-liste's options checked in French: the validators its options use, and the French
// sentence for every mistake the parser reports (unknown option, missing value, value out of
// range, value not among the choices, not a number, repeated option, contradictions).
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pelvaro {

// A whole number written in decimal digits only (no sign, no "0x", no spaces), from min to max.
CLI::Validator EntierDecimal(std::size_t min, std::size_t max);
// One of `choix`, spelled exactly.
CLI::Validator ParmiLesChoix(std::vector<std::string> choix);
// Anything but the empty string (an unset shell variable), for paths.
CLI::Validator CheminNonVide();

// The help page's layout: each option's value named by its type alone (CLI11 would add its
// validators' English), and what the option needs or excludes said in French after its
// description, on a line of its own, rather than run into the column of option names.
std::shared_ptr<CLI::Formatter> FormateurAide();

// The sentence, without "erreur d'utilisation : ", for a parse error of `app`.
std::string MessageErreurOptions(const CLI::ParseError& e, const CLI::App& app);

// An option given more than once (flags too): the sentence for the first one, or "".
std::string OptionRepetee(const CLI::App& app);

}  // namespace pelvaro
