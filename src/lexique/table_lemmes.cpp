#include "lexique/table_lemmes.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <numeric>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "lexique/normalisation.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

// From this many distinct forms, the lookups are shared with a second thread.
constexpr std::size_t kFormesSecondFil = 8192;

// The alphabetical key of the vocabulary list, read in place: the neutral letters' ranks, a 1
// that ends them, then the sort codes (read from the end for a tergo).
template <bool ATergo>
unsigned octetCle(std::u16string_view u, std::size_t d) {
    const std::size_t n = u.size();
    if (d < n) return RangNeutre(NumeroCode(u[ATergo ? n - 1 - d : d])) + 1u;
    if (d == n) return 1;
    if (d <= 2 * n) return NumeroCode(u[ATergo ? 2 * n - d : d - n - 1]) + 1u;
    return 0;
}

template <bool ATergo>
bool avant(std::u16string_view a, std::u16string_view b) {
    for (std::size_t d = 0;; ++d) {
        const unsigned oa = octetCle<ATergo>(a, d), ob = octetCle<ATergo>(b, d);
        if (oa != ob) return oa < ob;
        if (oa == 0) break;
    }
    return CodeAffichageAvant(a, b);
}

// Rows by headword: open addressing on the headword's units, at most half full. The views of
// one headword of the lexicon share their address, which settles most comparisons without
// reading the units again.
// Sized for a guess of the number of rows and doubled when half full: a text has far fewer
// headwords than forms, and a table sized for every form cost more to clear than the lookups.
// A thread's guessed strings, kept in place in blocks that never move, without a heap string
// each: a million guessed forms would otherwise cost several times their letters. A rule's
// text, shared by every form it guessed, is kept once.
class ReserveDevines {
public:
    std::u16string_view garder(std::u16string_view s) {
        if (s.size() > libres_) {
            const std::size_t n = std::max<std::size_t>(s.size(), kBloc);
            blocs_.push_back(std::make_unique<char16_t[]>(n));
            suivant_ = blocs_.back().get();
            libres_ = n;
        }
        std::copy(s.begin(), s.end(), suivant_);
        const std::u16string_view v(suivant_, s.size());
        suivant_ += s.size();
        libres_ -= s.size();
        return v;
    }
    // The kept copy of a rule's text; `nouvelle` tells whether it was kept just now.
    std::u16string_view garderRegle(std::u16string_view s, bool& nouvelle) {
        const auto it = regles_.find(s);
        nouvelle = it == regles_.end();
        return nouvelle ? *regles_.insert(garder(s)).first : *it;
    }

private:
    static constexpr std::size_t kBloc = std::size_t{1} << 16;
    std::vector<std::unique_ptr<char16_t[]>> blocs_;
    char16_t* suivant_ = nullptr;
    std::size_t libres_ = 0;
    std::unordered_set<std::u16string_view> regles_;
};

class RangeesParLemme {
public:
    explicit RangeesParLemme(std::size_t n) {
        std::size_t taille = 16;
        while (taille < 2 * n) taille *= 2;
        cases_.assign(taille, Case{});
    }
    // The row of `lemme`, and false; or `nouvelle`, recorded as its row, and true.
    std::pair<std::uint32_t, bool> trouverOuAjouter(std::u16string_view lemme, std::uint32_t nouvelle) {
        if (2 * (nbPleines_ + 1) > cases_.size()) doubler();
        const std::size_t masque = cases_.size() - 1;
        for (std::size_t k = empreinte(lemme) & masque;; k = (k + 1) & masque) {
            Case& c = cases_[k];
            if (c.rangee == kVide) {
                c = {lemme.data(), static_cast<std::uint32_t>(lemme.size()), nouvelle};
                ++nbPleines_;
                return {nouvelle, true};
            }
            if (c.longueur == lemme.size() &&
                (c.unites == lemme.data() || std::u16string_view(c.unites, c.longueur) == lemme))
                return {c.rangee, false};
        }
    }

    // The row of `lemme`, or kVide, adding nothing: the second thread's rows are joined to the
    // first's without growing the first's table by half again.
    std::uint32_t trouver(std::u16string_view lemme) const {
        const std::size_t masque = cases_.size() - 1;
        for (std::size_t k = empreinte(lemme) & masque;; k = (k + 1) & masque) {
            const Case& c = cases_[k];
            if (c.rangee == kVide) return kVide;
            if (c.longueur == lemme.size() &&
                (c.unites == lemme.data() || std::u16string_view(c.unites, c.longueur) == lemme))
                return c.rangee;
        }
    }
    void precharger(std::u16string_view lemme) const {
        __builtin_prefetch(&cases_[empreinte(lemme) & (cases_.size() - 1)]);
    }
    static constexpr std::uint32_t kVide = 0xFFFFFFFFu;

private:
    struct Case {
        const char16_t* unites = nullptr;
        std::uint32_t longueur = 0;
        std::uint32_t rangee = kVide;
    };
    static std::size_t empreinte(std::u16string_view s) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        for (char16_t u : s) h = (h ^ u) * 0x100000001B3ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    void doubler() {
        VecteurSansMiseAZero<Case> anciennes(cases_.size() * 2, Case{});
        anciennes.swap(cases_);
        const std::size_t masque = cases_.size() - 1;
        for (const Case& c : anciennes) {
            if (c.rangee == kVide) continue;
            std::size_t k = empreinte({c.unites, c.longueur}) & masque;
            while (cases_[k].rangee != kVide) k = (k + 1) & masque;
            cases_[k] = c;
        }
    }
    VecteurSansMiseAZero<Case> cases_;
    std::size_t nbPleines_ = 0;
};

}  // namespace

bool LemmeAvant(std::u16string_view a, std::u16string_view b) {
    return avant<false>(a, b);
}
bool LemmeAvantATergo(std::u16string_view a, std::u16string_view b) {
    return avant<true>(a, b);
}

TableLemmes::FormeDuLemme TableLemmes::formeDuLemme(const Forme& f, std::uint32_t rangee) const {
    const std::u16string_view entree = f.statut == StatutLemme::Inconnu ? std::u16string_view()
                                       : f.longueurEntree == 0
                                           ? lemmeDeRang(rangee)
                                           : std::u16string_view(unites_.data() + f.debutEntree, f.longueurEntree);
    return {{unites_.data() + f.debut, f.longueur},           f.nbAttestations, f.statut, f.numero, entree,
            {unites_.data() + f.debutRegle, f.longueurRegle}, f.dernierRecours};
}

TableLemmes::FormeDuLemme TableLemmes::forme(std::size_t ligne, std::size_t i) const {
    return formeDuLemme(formes_[rangs_[visibles_[ligne]].premiereForme + i], visibles_[ligne]);
}

std::u16string_view TableLemmes::entreeDeForme(std::uint32_t numero) const {
    return formeDuLemme(formes_[formeDeNumero_[numero - 1]], rangeeDeForme_[numero - 1]).entree;
}

std::u16string_view TableLemmes::regleDeForme(std::uint32_t numero) const {
    const Forme& f = formes_[formeDeNumero_[numero - 1]];
    return {unites_.data() + f.debutRegle, f.longueurRegle};
}

std::u16string TableLemmes::listeFormes(std::size_t ligne) const {
    std::u16string liste;
    for (std::size_t i = 0; i < nbFormes(ligne); ++i) {
        if (i > 0) liste += u", ";
        liste += forme(ligne, i).forme;
    }
    return liste;
}

std::u16string_view TableLemmes::lemmeDeForme(std::uint32_t numero) const {
    const std::uint32_t r = rangeeDeForme_[numero - 1];
    return rangs_[r].statut == StatutLemme::Inconnu ? std::u16string_view() : lemmeDeRang(r);
}

StatutLemme TableLemmes::statutDeForme(std::uint32_t numero) const {
    return formes_[formeDeNumero_[numero - 1]].statut;
}

void TableLemmes::masquer(const MotsConnus& connus) {
    masquees_.assign(rangs_.size(), false);
    attestationsMasquees_ = 0;
    if (!connus.vide()) {
        for (std::size_t r = 0; r < rangs_.size(); ++r) {
            const std::u16string_view l = lemmeDeRang(static_cast<std::uint32_t>(r));
            // An unknown form's row is named by the form as the text spells it.
            if (rangs_[r].statut == StatutLemme::Inconnu ? connus.contient(NfcDe(l)) : connus.contient(l)) {
                masquees_[r] = true;
                attestationsMasquees_ += rangs_[r].nbAttestations;
            }
        }
    }
    appliquerOrdre();
}

double TableLemmes::couverture() const {
    if (nbOccurrences_ == 0) return 1.0;
    return static_cast<double>(nbOccurrences_ - attestationsMasquees_) / static_cast<double>(nbOccurrences_);
}

void TableLemmes::trier(OrdreTri ordre, ObservateurProgression* observateur) {
    const std::size_t n = rangs_.size();
    VecteurSansMiseAZero<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);  // the rows are stored in alphabetical order
    if (observateur) observateur->pointAnnulation();
    if (ordre == OrdreTri::Frequences) {
        std::stable_sort(v.begin(), v.end(), [this](std::uint32_t a, std::uint32_t b) {
            return rangs_[a].nbAttestations > rangs_[b].nbAttestations;
        });
    } else if (ordre == OrdreTri::Apparition) {
        std::sort(v.begin(), v.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return apparition_[a] < apparition_[b]; });
    } else if (ordre == OrdreTri::ATergo) {
        std::sort(v.begin(), v.end(), [this](std::uint32_t a, std::uint32_t b) {
            const std::u16string_view la = lemmeDeRang(a), lb = lemmeDeRang(b);
            if (la != lb) return LemmeAvantATergo(la, lb);
            return a < b;
        });
    }
    if (observateur) observateur->pointAnnulation();
    ordreCourant_ = std::move(v);
    ordre_ = ordre;
    appliquerOrdre();
}

void TableLemmes::appliquerOrdre() {
    visibles_.clear();
    visibles_.reserve(ordreCourant_.size());
    for (std::uint32_t r : ordreCourant_)
        if (masquees_.empty() || !masquees_[r]) visibles_.push_back(r);
}

TableLemmes ConstruireTableLemmes(const TableVocabulaire& formes, const Lemmatiseur& lemmatiseur,
                                  ObservateurProgression* observateur) {
    const std::size_t nbF = formes.nbFormesDifferentes();
    if (observateur) observateur->pourcentage(0);

    // Each distinct form, taken in alphabetical order (which settles ties among a row's forms),
    // is looked up once, guessed when the lookup leaves it unknown, grouped, then given its row.
    // On a large table the second half goes to a second thread, with rows of its own that are
    // merged afterwards: all of it only reads the lexicons. The observer is called from this
    // thread only.
    struct Choix {
        std::u16string_view lemme;   // into the lexicons, the groups or a thread's guesses
        std::u16string_view entree;  // only when grouped under another headword
        std::u16string_view regle;
        std::u16string_view forme;  // into the vocabulary table
        std::uint32_t numero;
        StatutLemme statut;
        bool dernierRecours;
    };
    // Rows gathered by headword (unknown forms apart), numbered as they first show up.
    struct RangeeLue {
        std::u16string_view lemme;
        std::uint64_t nbAttestations = 0;
        StatutLemme statut = StatutLemme::Personnel;
        std::uint32_t nbFormes = 0;
    };
    struct Partie {
        VecteurSansMiseAZero<RangeeLue> rangees;
        RangeesParLemme rangeeDuLemme;
        std::size_t nbUnites = 0;
        ReserveDevines devines;
        Devinette devinette;  // one per thread, its strings reused
    };
    // Every entry of these is written by the lookups: left uncleared, so that their pages are
    // first touched by both threads at once rather than cleared by one beforehand.
    VecteurSansMiseAZero<Choix> choix(nbF);
    VecteurSansMiseAZero<std::uint32_t> rangeeDe(nbF);      // by alphabetical position of the form
    VecteurSansMiseAZero<std::uint64_t> attestations(nbF);  // the same
    // A row for about every third form to begin with (the tables grow); the first part takes
    // all rows at the end.
    Partie parties[2] = {{{}, RangeesParLemme(nbF / 3 + 1), 0, {}, {}}, {{}, RangeesParLemme(nbF / 6 + 1), 0, {}, {}}};
    // Rows are no more than forms: room for all of them is only address space until written
    // (a block of its own), and spares the copies of a growing vector.
    parties[0].rangees.reserve(nbF);
    parties[1].rangees.reserve(nbF / 2 + 1);
    std::atomic<bool> arret{false};
    const Devineur* devineur = lemmatiseur.lexique() ? lemmatiseur.devineur() : nullptr;
    const Regroupements* groupes = lemmatiseur.regroupement() ? lemmatiseur.regroupements() : nullptr;
    const Lexique* lexique = lemmatiseur.lexique();
    auto choisir = [&](std::size_t debut, std::size_t fin, Partie& partie, ObservateurProgression* obs) {
        // The lookups wait on memory: each form's letters are asked for 4 × kPas forms ahead,
        // its slot 3 × kPas ahead, what the slot points at 2 × kPas ahead, the lexicon's form and
        // entries kPas ahead, its headword's place and letters in the last steps, so that the
        // loads of several forms overlap.
        constexpr std::size_t kPas = 4, kAnneau = 4 * kPas;
        std::size_t cases[kAnneau] = {};
        auto formeEn = [&](std::size_t i) { return formes.formeDeNumero(formes.numeroAlphabetique(i)); };
        auto precharger = [&](std::size_t i) {  // before form i is looked up
            if (i + 4 * kPas < fin) __builtin_prefetch(formeEn(i + 4 * kPas).data());
            if (i + kPas < fin) __builtin_prefetch(&choix[i + kPas], 1);
            if (!lexique) return;
            if (i + 3 * kPas < fin) cases[(i + 3 * kPas) % kAnneau] = lexique->caseDe(formeEn(i + 3 * kPas));
            if (i + 2 * kPas < fin) lexique->prechargerCase(cases[(i + 2 * kPas) % kAnneau]);
            if (i + kPas < fin) lexique->prechargerForme(cases[(i + kPas) % kAnneau]);
            if (i + kPas / 2 < fin) lexique->prechargerLemme(cases[(i + kPas / 2) % kAnneau]);
            if (i + 1 < fin) lexique->prechargerLettresLemme(cases[(i + 1) % kAnneau]);
        };
        for (std::size_t j = 0; j < 3 * kPas && debut + j < fin && lexique; ++j) {
            cases[(debut + j) % kAnneau] = lexique->caseDe(formeEn(debut + j));
            if (j >= kPas) lexique->prechargerCase(cases[(debut + j - kPas) % kAnneau]);
        }
        VecteurSansMiseAZero<RangeeLue>& rangees = partie.rangees;
        for (std::size_t i = debut; i < fin; ++i) {
            precharger(i);
            const std::uint32_t numero = formes.numeroAlphabetique(i);
            const std::u16string_view forme = formes.formeDeNumero(numero);
            Choix& c = choix[i];
            c.forme = forme;
            c.numero = numero;
            c.entree = c.regle = {};
            c.dernierRecours = false;
            c.statut = lemmatiseur.choisir(forme, c.lemme);
            if (c.statut == StatutLemme::Inconnu && devineur) {
                Devinette& d = partie.devinette;
                devineur->deviner(forme, *lemmatiseur.lexique(), d);
                if (d.trouvee()) {
                    c.statut = StatutLemme::Devine;
                    bool nouvelle = false;
                    c.lemme = partie.devines.garder(d.lemme);
                    c.regle = partie.devines.garderRegle(d.regle, nouvelle);
                    if (nouvelle) partie.nbUnites += c.regle.size();  // written once per part of the table
                    c.dernierRecours = d.etape == EtapeDevinette::DernierRecours;
                }
            }
            if (c.statut != StatutLemme::Inconnu && groupes)
                if (const auto sous = groupes->sous(c.lemme)) {
                    c.entree = c.lemme;
                    c.lemme = *sous;
                }
            std::uint32_t r;
            if (c.statut == StatutLemme::Inconnu) {
                r = static_cast<std::uint32_t>(rangees.size());
                rangees.push_back({forme, 0, StatutLemme::Inconnu, 0});
                partie.nbUnites += forme.size();
            } else {
                bool nouveau;
                std::tie(r, nouveau) =
                    partie.rangeeDuLemme.trouverOuAjouter(c.lemme, static_cast<std::uint32_t>(rangees.size()));
                if (nouveau) {
                    rangees.push_back({c.lemme, 0, StatutLemme::Personnel, 0});
                    partie.nbUnites += c.lemme.size();
                }
            }
            RangeeLue& rangee = rangees[r];
            attestations[i] = formes.nbAttestationsDeNumero(numero);
            rangee.nbAttestations += attestations[i];
            rangee.statut = std::min(rangee.statut, c.statut);
            ++rangee.nbFormes;
            rangeeDe[i] = r;
            partie.nbUnites += forme.size() + c.entree.size();
            if (obs && (i - debut) % 4096 == 4095) {
                obs->pourcentage(100.0 * static_cast<double>(i - debut) / static_cast<double>(fin - debut));
                obs->pointAnnulation();
            } else if (!obs && (i - debut) % 1024 == 0 && arret.load(std::memory_order_relaxed)) {
                return;
            }
        }
    };
    const std::size_t milieu = nbF >= kFormesSecondFil && std::thread::hardware_concurrency() >= 2 ? nbF / 2 : nbF;
    {
        std::thread second;
        if (milieu < nbF) second = std::thread([&] { choisir(milieu, nbF, parties[1], nullptr); });
        try {
            choisir(0, milieu, parties[0], observateur);
        } catch (...) {
            arret = true;
            if (second.joinable()) second.join();
            throw;
        }
        if (second.joinable()) second.join();
    }

    // The second thread's rows joined to the first's: a headword both have is one row.
    VecteurSansMiseAZero<RangeeLue>& rangees = parties[0].rangees;
    std::size_t nbUnites = parties[0].nbUnites + parties[1].nbUnites;
    if (milieu < nbF) {
        // Each headword is one row of the second part already: only the first part's rows need
        // looking up.
        parties[1].rangeeDuLemme = RangeesParLemme(0);
        const RangeesParLemme& premieres = parties[0].rangeeDuLemme;
        VecteurSansMiseAZero<std::uint32_t> renvoi(parties[1].rangees.size());
        for (std::size_t r = 0; r < renvoi.size(); ++r) {
            constexpr std::size_t kAvance = 8;
            if (r + kAvance < renvoi.size() && parties[1].rangees[r + kAvance].statut != StatutLemme::Inconnu)
                premieres.precharger(parties[1].rangees[r + kAvance].lemme);
            const RangeeLue& rl = parties[1].rangees[r];
            const std::uint32_t g0 =
                rl.statut == StatutLemme::Inconnu ? RangeesParLemme::kVide : premieres.trouver(rl.lemme);
            if (g0 == RangeesParLemme::kVide) {
                renvoi[r] = static_cast<std::uint32_t>(rangees.size());
                rangees.push_back(rl);
                continue;
            }
            RangeeLue& g = rangees[g0];
            g.nbAttestations += rl.nbAttestations;
            g.statut = std::min(g.statut, rl.statut);
            g.nbFormes += rl.nbFormes;
            nbUnites -= rl.lemme.size();
            renvoi[r] = g0;
        }
        for (std::size_t i = milieu; i < nbF; ++i) rangeeDe[i] = renvoi[rangeeDe[i]];
    }
    // What only the gathering needed goes before the table is built (a row per guessed form
    // makes these large).
    for (Partie& p : parties) p.rangeeDuLemme = RangeesParLemme(0);
    VecteurSansMiseAZero<RangeeLue>().swap(parties[1].rangees);
    if (observateur) observateur->pointAnnulation();

    // Rows in alphabetical order of headword; a headword before an unknown form spelled alike.
    // The order's key is spelled once per row, as LemmeAvant reads it, in bytes (its values stay
    // below 256 but for a unit that is no letter, which sorts last either way), so that the sort
    // compares plain byte strings.
    // On a large table each thread spells and sorts half the rows, then the halves are merged
    // (no two rows compare equal, so that the order is the one sort's).
    const std::size_t nbR = rangees.size();
    VecteurSansMiseAZero<std::uint32_t> debutCle(nbR + 1, 0);
    for (std::size_t r = 0; r < nbR; ++r)
        debutCle[r + 1] = debutCle[r] + static_cast<std::uint32_t>(2 * rangees[r].lemme.size() + 1);
    VecteurSansMiseAZero<char> cles(debutCle[nbR]);
    auto cle = [&](std::uint32_t r) {
        return std::string_view(cles.data() + debutCle[r], debutCle[r + 1] - debutCle[r]);
    };
    // Sorted on the key's first 8 bytes, which tell most headwords apart, then on the rest.
    struct Tri {
        std::uint64_t prefixe;
        std::uint32_t rangee;
    };
    VecteurSansMiseAZero<Tri> tri(nbR);
    auto avantTri = [&](const Tri& ta, const Tri& tb) {
        if (ta.prefixe != tb.prefixe) return ta.prefixe < tb.prefixe;
        const std::uint32_t a = ta.rangee, b = tb.rangee;
        if (const int c = cle(a).compare(cle(b)); c != 0) return c < 0;
        const RangeeLue &ra = rangees[a], &rb = rangees[b];
        if (ra.lemme != rb.lemme) return CodeAffichageAvant(ra.lemme, rb.lemme);
        return ra.statut > rb.statut;
    };
    auto epelerEtTrier = [&](std::size_t debut, std::size_t fin) {
        for (std::size_t r = debut; r < fin; ++r) {
            const std::u16string_view l = rangees[r].lemme;
            char* c = cles.data() + debutCle[r];
            for (std::size_t d = 0; d <= 2 * l.size(); ++d)
                c[d] = static_cast<char>(std::min(octetCle<false>(l, d), 255u));
            std::uint64_t p = 0;
            for (std::size_t k = 0; k < 8; ++k)
                p = p << 8 | (k <= 2 * l.size() ? static_cast<unsigned char>(c[k]) : 0u);
            tri[r] = {p, static_cast<std::uint32_t>(r)};
        }
        std::sort(tri.begin() + static_cast<std::ptrdiff_t>(debut), tri.begin() + static_cast<std::ptrdiff_t>(fin),
                  avantTri);
    };
    if (milieu < nbF && nbR >= 2) {
        std::thread second([&] { epelerEtTrier(nbR / 2, nbR); });
        try {
            epelerEtTrier(0, nbR / 2);
        } catch (...) {
            second.join();
            throw;
        }
        second.join();
        std::inplace_merge(tri.begin(), tri.begin() + static_cast<std::ptrdiff_t>(nbR / 2), tri.end(), avantTri);
    } else {
        epelerEtTrier(0, nbR);
    }
    VecteurSansMiseAZero<std::uint32_t> ordre(rangees.size());
    for (std::size_t k = 0; k < tri.size(); ++k) ordre[k] = tri[k].rangee;
    VecteurSansMiseAZero<Tri>().swap(tri);
    VecteurSansMiseAZero<char>().swap(cles);
    VecteurSansMiseAZero<std::uint32_t>().swap(debutCle);
    if (observateur) observateur->pointAnnulation();

    // Each row's forms (alphabetical positions) by decreasing count, then alphabetically.
    VecteurSansMiseAZero<std::uint32_t> position(rangees.size());
    VecteurSansMiseAZero<std::uint32_t> premiere(rangees.size() + 1, 0);
    for (std::uint32_t k = 0; k < ordre.size(); ++k) {
        position[ordre[k]] = k;
        premiere[k + 1] = premiere[k] + rangees[ordre[k]].nbFormes;
    }
    // All forms by decreasing count (alphabetical among equals), then dealt out to their rows.
    // Most counts are small: those are placed by a counting pass, the others sorted.
    VecteurSansMiseAZero<std::uint32_t> parCompte(nbF), parRangee(nbF);
    {
        constexpr std::uint64_t kPetits = 4096;
        std::vector<std::uint32_t> nbDeCompte(kPetits + 1, 0);
        std::vector<std::uint32_t> grands;
        for (std::uint32_t i = 0; i < nbF; ++i) {
            if (attestations[i] < kPetits)
                ++nbDeCompte[attestations[i]];
            else
                grands.push_back(i);
        }
        std::stable_sort(grands.begin(), grands.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return attestations[a] > attestations[b]; });
        std::copy(grands.begin(), grands.end(), parCompte.begin());
        std::uint32_t debut = static_cast<std::uint32_t>(grands.size());
        for (std::uint64_t n = kPetits; n-- > 0;) {
            const std::uint32_t combien = nbDeCompte[n];
            nbDeCompte[n] = debut;
            debut += combien;
        }
        for (std::uint32_t i = 0; i < nbF; ++i)
            if (attestations[i] < kPetits) parCompte[nbDeCompte[attestations[i]]++] = i;
    }
    {
        VecteurSansMiseAZero<std::uint32_t> curseur(premiere.begin(), premiere.end() - 1);
        for (std::uint32_t i : parCompte) parRangee[curseur[position[rangeeDe[i]]]++] = i;
    }
    VecteurSansMiseAZero<std::uint32_t>().swap(parCompte);
    VecteurSansMiseAZero<std::uint32_t>().swap(position);
    VecteurSansMiseAZero<std::uint32_t>().swap(rangeeDe);

    // The table, rows [0, kMilieu) here and the rest on a second thread on a large table: each
    // part writes its own rows and forms in place and its own strings, those of the second part
    // being moved by the first part's length afterwards.
    TableLemmes t;
    const std::uint32_t nbRangees = static_cast<std::uint32_t>(ordre.size());
    t.rangeeDeForme_.resize(nbF);  // every entry is written below, by either thread
    t.formeDeNumero_.resize(nbF);
    t.rangs_.resize(nbRangees);
    t.formes_.resize(nbF);
    struct Morceau {
        TableLemmes::Unites unites;
        std::size_t nbLemmes = 0;
        std::uint64_t nbOccurrences = 0;
    };
    auto construire = [&](std::uint32_t kDebut, std::uint32_t kFin, Morceau& m) {
        TableLemmes::Unites& unites = m.unites;
        std::vector<std::u16string_view> regroupes;
        // Each rule's text once (the guesses' kept copies tell them apart by address).
        std::unordered_map<const char16_t*, std::uint32_t> regleEcrite;
        for (std::uint32_t k = kDebut; k < kFin; ++k) {
            const RangeeLue& rl = rangees[ordre[k]];
            TableLemmes::Rangee rangee{static_cast<std::uint32_t>(unites.size()),
                                       static_cast<std::uint32_t>(rl.lemme.size()),
                                       premiere[k],
                                       rl.nbFormes,
                                       rl.nbAttestations,
                                       rl.statut};
            unites += rl.lemme;
            regroupes.clear();
            rangee.dernierRecours = rl.statut == StatutLemme::Devine;
            for (std::uint32_t j = premiere[k]; j < premiere[k + 1]; ++j) {
                // The forms come in no order of their own: what they use is asked for ahead.
                constexpr std::size_t kAvance = 8;
                if (j + 2 * kAvance < nbF) {
                    __builtin_prefetch(&choix[parRangee[j + 2 * kAvance]]);
                    __builtin_prefetch(&attestations[parRangee[j + 2 * kAvance]]);
                }
                if (j + kAvance < nbF) {
                    const Choix& p = choix[parRangee[j + kAvance]];
                    __builtin_prefetch(p.forme.data());
                    __builtin_prefetch(&t.rangeeDeForme_[p.numero - 1]);
                    __builtin_prefetch(&t.formeDeNumero_[p.numero - 1]);
                }
                const std::uint32_t i = parRangee[j];
                const Choix& c = choix[i];
                const std::uint32_t numero = c.numero;
                const std::u16string_view f = c.forme;
                t.rangeeDeForme_[numero - 1] = k;
                t.formeDeNumero_[numero - 1] = j;
                TableLemmes::Forme forme{static_cast<std::uint32_t>(unites.size()),
                                         static_cast<std::uint32_t>(f.size()),
                                         attestations[i],
                                         numero,
                                         c.statut,
                                         c.dernierRecours};
                unites += f;
                if (!c.entree.empty()) {
                    forme.debutEntree = static_cast<std::uint32_t>(unites.size());
                    forme.longueurEntree = static_cast<std::uint32_t>(c.entree.size());
                    unites += c.entree;
                    regroupes.push_back(c.entree);
                }
                if (!c.regle.empty()) {
                    const auto [ecrite, nouvelle] =
                        regleEcrite.try_emplace(c.regle.data(), static_cast<std::uint32_t>(unites.size()));
                    if (nouvelle) unites += c.regle;
                    forme.debutRegle = ecrite->second;
                    forme.longueurRegle = static_cast<std::uint32_t>(c.regle.size());
                }
                if (c.statut != StatutLemme::Devine || !c.dernierRecours) rangee.dernierRecours = false;
                t.formes_[j] = forme;
            }
            if (!regroupes.empty()) {
                std::sort(regroupes.begin(), regroupes.end(), LemmeAvant);
                regroupes.erase(std::unique(regroupes.begin(), regroupes.end()), regroupes.end());
                rangee.debutRegroupes = static_cast<std::uint32_t>(unites.size());
                for (std::size_t i = 0; i < regroupes.size(); ++i) {
                    if (i > 0) unites += u", ";
                    unites += regroupes[i];
                }
                rangee.longueurRegroupes = static_cast<std::uint32_t>(unites.size() - rangee.debutRegroupes);
            }
            t.rangs_[k] = rangee;
            if (rl.statut != StatutLemme::Inconnu) ++m.nbLemmes;
            m.nbOccurrences += rl.nbAttestations;
        }
    };
    Morceau morceaux[2];
    morceaux[0].unites.reserve(nbUnites);
    morceaux[1].unites.reserve(nbUnites);  // address space only, as above
    std::uint32_t kMilieu = nbRangees;
    if (milieu < nbF)  // the first row whose forms start in the second half
        kMilieu = static_cast<std::uint32_t>(std::lower_bound(premiere.begin(), premiere.end() - 1, nbF / 2) -
                                             premiere.begin());
    {
        std::thread second;
        if (kMilieu < nbRangees) second = std::thread([&] { construire(kMilieu, nbRangees, morceaux[1]); });
        try {
            construire(0, kMilieu, morceaux[0]);
        } catch (...) {
            if (second.joinable()) second.join();
            throw;
        }
        if (second.joinable()) second.join();
    }
    if (kMilieu < nbRangees) {
        const auto decalage = static_cast<std::uint32_t>(morceaux[0].unites.size());
        for (std::uint32_t k = kMilieu; k < nbRangees; ++k) {
            TableLemmes::Rangee& r = t.rangs_[k];
            r.debutLemme += decalage;
            if (r.longueurRegroupes > 0) r.debutRegroupes += decalage;
        }
        for (std::uint32_t j = premiere[kMilieu]; j < nbF; ++j) {
            TableLemmes::Forme& f = t.formes_[j];
            f.debut += decalage;
            if (f.longueurEntree > 0) f.debutEntree += decalage;
            if (f.longueurRegle > 0) f.debutRegle += decalage;
        }
        morceaux[0].unites += morceaux[1].unites;
    }
    t.unites_ = std::move(morceaux[0].unites);
    t.nbLemmes_ = morceaux[0].nbLemmes + morceaux[1].nbLemmes;
    t.nbOccurrences_ = morceaux[0].nbOccurrences + morceaux[1].nbOccurrences;
    // Each row's place in the reading order: its forms' first.
    t.apparition_.resize(nbRangees);
    for (std::uint32_t k = 0; k < nbRangees; ++k) {
        std::uint32_t premiereVue = ~std::uint32_t{0};
        const TableLemmes::Rangee& r = t.rangs_[k];
        for (std::uint32_t j = r.premiereForme; j < r.premiereForme + r.nbFormes; ++j)
            premiereVue = std::min(premiereVue, formes.apparitionDeNumero(t.formes_[j].numero));
        t.apparition_[k] = premiereVue;
    }
    t.trier(OrdreTri::Alphabetique);
    if (observateur) observateur->pourcentage(100);
    return t;
}

}  // namespace pelvaro
