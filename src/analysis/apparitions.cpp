/*
 * For each form of a vocabulary table, finds the citation of its first occurrence and, when units
 * are asked for, the unit holding that occurrence and how often the form occurs there.
 * LireNiveauUnites turns the user's text into a unit choice, and the constructor maps each form's
 * text to its number. Each lire() call then scans one text word by word, keeping the line count
 * and the citation entry in step with the position, and opens a unit whenever the unit's key
 * changes. The per-form records outlive each call, so with several texts the first text that holds
 * a form fixes its first occurrence.
 */
#include "analysis/apparitions.h"

#include <algorithm>
#include <charconv>

#include "tables/tables_grecques.h"

namespace pelvaro {

namespace {

// Accepts only 1 to 9 digits making a number above zero: "", "0", "+3" and "12a" all give false.
bool entier(std::string_view t, std::uint64_t& v) {
    if (t.empty() || t.size() > 9) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && v > 0;
}

// The first `niveaux` parts of a citation ("1.2.3", 2: "1.2").
std::string_view tete(std::string_view citation, std::size_t niveaux) {
    // Tracing "1.2.3" with 2: the first dot is at 1, so fin is 2; the second dot is at 3, so fin
    // is 3, giving "1.2". Too few dots give the whole citation, and 0 levels give an empty view.
    std::size_t fin = 0;
    for (std::size_t i = 0; i < niveaux; ++i) {
        const std::size_t point = citation.find('.', fin);
        if (point == std::string_view::npos) return citation;
        fin = point + (i + 1 < niveaux ? 1 : 0);
    }
    return citation.substr(0, fin);
}

}  // namespace

bool LireNiveauUnites(std::string_view texte, NiveauUnites& n) {
    // Resets n first, so a failed parse leaves no earlier choice behind; texte is kept in every
    // case for messages.
    n = NiveauUnites{};
    n.texte = std::string(texte);
    std::uint64_t v = 0;
    if (texte.starts_with("lignes:")) {
        if (!entier(texte.substr(7), v)) return false;
        n.lignes = v;
        return true;
    }
    if (entier(texte, v)) {
        n.niveau = static_cast<std::size_t>(v);
        return true;
    }
    if (texte.empty() || !std::all_of(texte.begin(), texte.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
        }))
        return false;
    n.nom = std::string(texte);
    return true;
}

Apparitions::Apparitions(const TableVocabulaire& table, NiveauUnites unites)
    : niveau_(std::move(unites)), formes_(table.nbFormesDifferentes()) {
    numeros_.reserve(table.nbFormesDifferentes());
    // Numbers start at 1, so formes_ is indexed by numero - 1. The map's keys are views, so what
    // they see must stay alive as long as this object.
    for (std::uint32_t numero = 1; numero <= table.nbFormesDifferentes(); ++numero)
        numeros_.emplace(table.formeDeNumero(numero), numero);
}

std::size_t Apparitions::niveauDe(const TableCitations* c, const std::string& nomTexte) const {
    // The depth is the larger of the declared levels and the deepest citation, so a level met only
    // in the citations can still be chosen by number.
    std::size_t niveaux = c->niveaux.size();
    for (std::size_t i = 0; i < c->taille(); ++i) niveaux = std::max<std::size_t>(niveaux, c->profondeur(i));
    std::string liste;
    for (std::size_t i = 0; i < niveaux; ++i) {
        liste += (i ? ", " : "") + std::to_string(i + 1);
        if (i < c->niveaux.size() && !c->niveaux[i].nom.empty()) liste += " (" + c->niveaux[i].nom + ")";
        // A name match is taken before any number, and the first level bearing that name wins.
        if (i < c->niveaux.size() && !niveau_.nom.empty() && c->niveaux[i].nom == niveau_.nom) return i + 1;
    }
    if (niveau_.niveau >= 1 && niveau_.niveau <= niveaux) return niveau_.niveau;
    const std::string quoi = niveau_.lignes > 0
                                 ? "« " + niveau_.texte + " » ne vaut que pour un texte brut"
                                 : "le niveau « " + niveau_.texte + " » n'est pas dans « " + nomTexte + " »";
    throw NiveauInconnu(quoi + " ; ses niveaux : " + liste + ".");
}

void Apparitions::lire(std::u16string_view texte, const TableCitations* citations, std::uint64_t premiereLigne,
                       const std::string& nom, bool prefixer) {
    const bool edition = citations && !citations->vide();
    // A numeric level on a plain text, with no "lignes:", gives one unit per line, because parBloc
    // is then 1.
    const bool parUnites = niveau_.niveau > 0 || niveau_.lignes > 0 || !niveau_.nom.empty();
    std::size_t niveau = 0;
    if (parUnites && edition) {
        niveau = niveauDe(citations, nom);
    } else if (parUnites && !niveau_.nom.empty()) {
        throw NiveauInconnu("le niveau « " + niveau_.texte + " » n'est pas dans « " + nom +
                            " », un texte brut : ses unités sont ses lignes (lignes:N).");
    }
    const std::string prefixe = prefixer ? nom + " " : "";
    const std::uint64_t parBloc = niveau_.lignes > 0 ? niveau_.lignes : 1;
    // ~0 marks "no unit yet". It is reset on every call, so each text opens a unit of its own even
    // when its first key equals the last text's.
    std::uint32_t courante = ~std::uint32_t{0};
    std::string cle;                         // of the current unit, for an edition
    std::uint64_t bloc = ~std::uint64_t{0};  // ... for a plain text
    std::size_t entree = 0;
    std::uint64_t ligne = premiereLigne;
    const char16_t* p = texte.data();
    const std::size_t n = texte.size();
    std::size_t k = 0;
    while (k < n) {
        if (!EstLettre(p[k])) {
            // \n, \r and \r\n each count as one line.
            if (p[k] == u'\n') {
                ++ligne;
            } else if (p[k] == u'\r') {
                ++ligne;
                if (k + 1 < n && p[k + 1] == u'\n') ++k;
            }
            ++k;
            continue;
        }
        const std::size_t debut = k;
        while (k < n && EstLettre(p[k])) ++k;
        const auto trouve = numeros_.find(texte.substr(debut, k - debut));
        if (trouve == numeros_.end()) continue;  // not in the table read (never, from the same texts)
        std::string_view citation;
        if (edition) {
            while (entree + 1 < citations->taille() && citations->debut(entree + 1) <= debut) ++entree;
            if (citations->debut(entree) <= debut) citation = citations->citation(entree);
        }
        if (parUnites) {
            if (edition) {
                const std::string_view u = tete(citation, niveau);
                // A unit opens each time the key changes, so a key that comes back after another
                // opens a second unit with the same label.
                if (courante == ~std::uint32_t{0} || u != cle) {
                    cle = std::string(u);
                    courante = static_cast<std::uint32_t>(unites_.size());
                    unites_.push_back(prefixe + cle);
                }
            } else if ((ligne - 1) / parBloc != bloc) {
                bloc = (ligne - 1) / parBloc;
                courante = static_cast<std::uint32_t>(unites_.size());
                unites_.push_back(prefixe + (parBloc == 1 ? std::to_string(ligne)
                                                          : std::to_string(bloc * parBloc + 1) + "-" +
                                                                std::to_string((bloc + 1) * parBloc)));
            }
        }
        Forme& f = formes_[trouve->second - 1];
        // Without units, unite stays at ~0.
        if (!f.vue) {
            f.vue = true;
            f.premiere = prefixe + (edition ? std::string(citation) : std::to_string(ligne));
            f.unite = courante;
        }
        // Only occurrences met while the first occurrence's unit is still current are counted; a
        // later unit with the same label does not add to them.
        if (parUnites && f.unite == courante) ++f.nombre;
    }
}

}  // namespace pelvaro
