// Composing letters written with combining marks, before the scan.
//
// Typed or converted Greek often stores breathings and accents as combining marks (U+0300 to
// U+036F) after the base letter. The scanner takes every such mark as a separator, so these
// functions first put the text in the shape the letter table knows:
//
//  - A run is one unit that is not a combining mark, followed by one or more combining marks.
//  - A run of more than 16 marks stays as it is (no letter takes that many), which keeps the
//    work linear in the text whatever it holds.
//  - A run is replaced by its NFC form when that form is one letter of the table followed only
//    by combining marks (those left stay separators). Otherwise the run stays as it is.
//  - Apostrophe exception: a run whose marks are only U+0313 or U+0343 and that ends a word (the
//    next unit is no letter of the table, or there is none) stays as it is, since editions write
//    the elision mark and the numeral sign that way (δι U+0313, α U+0313). Except when its base
//    is ι or υ and it is the second letter of a word whose first letter is a vowel (α ε η ο υ ω,
//    any form): εἰ, οὐ written with marks do compose.
//
// Known limits: a crasis ending in a vowel with smooth breathing alone (κεἰ) loses its breathing
// (κει), like an elided word. And once decomposed, an elision mark after a letter with iota
// subscript (ῳ U+0313) is the very string of that letter with smooth breathing (ᾠ), so it
// composes as such.
//
// A text without combining marks is never touched; ICU is called on runs only.
#pragma once

#include <string>
#include <string_view>

#include "tables/tables_grecques.h"

namespace pelvaro {

// True when the text holds a combining mark, that is when composition may change it. One pass
// the compiler vectorises: a precomposed text costs a read of its units.
bool ContientMarques(std::u16string_view texte) noexcept;

// True when composing would change the text. Most texts with marks hold only elision marks,
// which stay: they can then be scanned as they are, without a copy.
bool CompositionChange(std::u16string_view texte);

// The text with its runs composed (a copy of the text when nothing changes).
std::u16string ComposerLettres(std::u16string_view texte);

// Composes the `taille` units at `unites` where they stand (no copy) and returns what the scanner
// must read: those units, now composed, or, when a composed run is longer than the run it
// replaces (a rare U+0344), `debordement`, which then holds the whole composed text.
std::u16string_view ComposerSurPlace(char16_t* unites, std::size_t taille, std::u16string& debordement);

// Composes `texte` where it stands: no copy of the text, and no write at all when no run changes.
// Only a composed run longer than the run it replaces (a rare U+0344) makes it reallocate.
void ComposerLettresSiBesoin(std::u16string& texte);

}  // namespace pelvaro
