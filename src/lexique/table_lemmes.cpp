#include "lexique/table_lemmes.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "export/remplacement_fichier.h"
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

void ajouterUnite(std::string& s, char16_t u) {
    s.push_back(static_cast<char>(u & 0xFF));
    s.push_back(static_cast<char>(u >> 8));
}

void ajouterUtf16(std::string& s, std::u16string_view texte) {
    for (char16_t u : texte) ajouterUnite(s, u);
}

void ajouterNombre(std::string& s, std::uint64_t n) {
    for (char c : std::to_string(n)) ajouterUnite(s, static_cast<char16_t>(c));
}

}  // namespace

bool LemmeAvant(std::u16string_view a, std::u16string_view b) { return avant<false>(a, b); }
bool LemmeAvantATergo(std::u16string_view a, std::u16string_view b) { return avant<true>(a, b); }

TableLemmes::FormeDuLemme TableLemmes::forme(std::size_t ligne, std::size_t i) const {
    const Forme& f = formes_[rangs_[visibles_[ligne]].premiereForme + i];
    return {{unites_.data() + f.debut, f.longueur}, f.nbAttestations, f.statut, f.numero};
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
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);  // the rows are stored in alphabetical order
    if (observateur) observateur->pointAnnulation();
    if (ordre == OrdreTri::Frequences) {
        std::stable_sort(v.begin(), v.end(), [this](std::uint32_t a, std::uint32_t b) {
            return rangs_[a].nbAttestations > rangs_[b].nbAttestations;
        });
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
    for (std::uint32_t r : ordreCourant_)
        if (masquees_.empty() || !masquees_[r]) visibles_.push_back(r);
}

TableLemmes ConstruireTableLemmes(const TableVocabulaire& formes, const Lemmatiseur& lemmatiseur,
                                  ObservateurProgression* observateur) {
    const std::size_t nbF = formes.nbFormesDifferentes();
    if (observateur) observateur->pourcentage(0);

    // Each distinct form looked up once; on a large table, the second half on a second thread
    // (the lookups only read the lexicons). The observer is called from this thread only.
    struct Choix {
        std::u16string_view lemme;  // into the lexicons
        StatutLemme statut;
    };
    std::vector<Choix> choix(nbF);
    std::atomic<bool> arret{false};
    auto choisir = [&](std::size_t debut, std::size_t fin, ObservateurProgression* obs) {
        for (std::size_t ligne = debut; ligne < fin; ++ligne) {
            Choix& c = choix[ligne - 1];
            c.statut = lemmatiseur.choisir(formes.forme(ligne), c.lemme);
            if (obs && (ligne - debut) % 4096 == 4095) {
                obs->pourcentage(100.0 * static_cast<double>(ligne - debut) / static_cast<double>(fin - debut));
                obs->pointAnnulation();
            } else if (!obs && (ligne - debut) % 1024 == 0 && arret.load(std::memory_order_relaxed)) {
                return;
            }
        }
    };
    const std::size_t milieu = nbF >= kFormesSecondFil && std::thread::hardware_concurrency() >= 2 ? 1 + nbF / 2 : nbF + 1;
    {
        std::thread second;
        if (milieu <= nbF) second = std::thread([&] { choisir(milieu, nbF + 1, nullptr); });
        try {
            choisir(1, milieu, observateur);
        } catch (...) {
            arret = true;
            if (second.joinable()) second.join();
            throw;
        }
        if (second.joinable()) second.join();
    }

    // Rows gathered by headword (unknown forms apart).
    struct FormeLue {
        std::uint32_t rangee;
        std::uint32_t nbAttestations;
        std::uint32_t numero;
        StatutLemme statut;
        std::u16string_view forme;
    };
    struct RangeeLue {
        std::u16string_view lemme;
        std::uint64_t nbAttestations = 0;
        StatutLemme statut = StatutLemme::Personnel;
        std::vector<std::uint32_t> formes;  // in `lues`
    };
    std::vector<FormeLue> lues;
    lues.reserve(nbF);
    std::vector<RangeeLue> rangees;
    std::unordered_map<std::u16string_view, std::uint32_t> rangeeDuLemme;  // views into the lexicons
    for (std::size_t ligne = 1; ligne < formes.nbLignes(); ++ligne) {
        const std::u16string_view forme = formes.forme(ligne);
        const auto [lemme, statut] = choix[ligne - 1];
        std::uint32_t r;
        if (statut == StatutLemme::Inconnu) {
            r = static_cast<std::uint32_t>(rangees.size());
            rangees.push_back({forme, 0, StatutLemme::Inconnu, {}});
        } else {
            const auto [it, nouveau] = rangeeDuLemme.try_emplace(lemme, static_cast<std::uint32_t>(rangees.size()));
            if (nouveau) rangees.push_back({lemme, 0, StatutLemme::Personnel, {}});
            r = it->second;
        }
        RangeeLue& rangee = rangees[r];
        rangee.nbAttestations += formes.nbAttestations(ligne);
        rangee.statut = std::min(rangee.statut, statut);
        rangee.formes.push_back(static_cast<std::uint32_t>(lues.size()));
        lues.push_back({r, formes.nbAttestations(ligne), formes.numero(ligne), statut, forme});
        if (observateur && ligne % 4096 == 0) observateur->pointAnnulation();
    }

    // Rows in alphabetical order of headword; a headword before an unknown form spelled alike.
    std::vector<std::uint32_t> ordre(rangees.size());
    std::iota(ordre.begin(), ordre.end(), 0u);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
        const RangeeLue &ra = rangees[a], &rb = rangees[b];
        if (ra.lemme != rb.lemme) return LemmeAvant(ra.lemme, rb.lemme);
        return ra.statut > rb.statut;
    });
    if (observateur) observateur->pointAnnulation();

    TableLemmes t;
    t.rangeeDeForme_.assign(nbF, 0);
    t.formeDeNumero_.assign(nbF, 0);
    t.rangs_.reserve(rangees.size());
    t.formes_.reserve(nbF);
    for (std::uint32_t r : ordre) {
        RangeeLue& rl = rangees[r];
        std::sort(rl.formes.begin(), rl.formes.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (lues[a].nbAttestations != lues[b].nbAttestations) return lues[a].nbAttestations > lues[b].nbAttestations;
            return LemmeAvant(lues[a].forme, lues[b].forme);
        });
        TableLemmes::Rangee rangee{static_cast<std::uint32_t>(t.unites_.size()), static_cast<std::uint32_t>(rl.lemme.size()),
                                   static_cast<std::uint32_t>(t.formes_.size()), static_cast<std::uint32_t>(rl.formes.size()),
                                   rl.nbAttestations, rl.statut};
        t.unites_ += rl.lemme;
        const auto numeroRangee = static_cast<std::uint32_t>(t.rangs_.size());
        for (std::uint32_t i : rl.formes) {
            const FormeLue& f = lues[i];
            t.rangeeDeForme_[f.numero - 1] = numeroRangee;
            t.formeDeNumero_[f.numero - 1] = static_cast<std::uint32_t>(t.formes_.size());
            t.formes_.push_back({static_cast<std::uint32_t>(t.unites_.size()), static_cast<std::uint32_t>(f.forme.size()),
                                 f.nbAttestations, f.numero, f.statut});
            t.unites_ += f.forme;
        }
        t.rangs_.push_back(rangee);
        if (rl.statut != StatutLemme::Inconnu) ++t.nbLemmes_;
        t.nbOccurrences_ += rl.nbAttestations;
    }
    t.trier(OrdreTri::Alphabetique);
    if (observateur) observateur->pourcentage(100);
    return t;
}

void EcrireListeLemmes(const TableLemmes& table, std::u16string_view reference, SortieOctets& sortie) {
    std::string tampon("\xFF\xFE", 2);
    ajouterUtf16(tampon, reference);
    ajouterUtf16(tampon, u"\r\n");
    ajouterUtf16(tampon, u"Lemme\tNbre d'attestations\tNbre de formes\tFormes\tStatut\r\n");
    for (std::size_t ligne = 0; ligne < table.nbLignes(); ++ligne) {
        ajouterUtf16(tampon, table.lemme(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterNombre(tampon, table.nbAttestations(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterNombre(tampon, table.nbFormes(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterUtf16(tampon, table.listeFormes(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterUtf16(tampon, TexteStatut(table.statut(ligne)));
        ajouterUtf16(tampon, u"\r\n");
        if (tampon.size() >= (1 << 16)) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    sortie.ecrire(tampon);
}

void EnregistrerListeLemmes(const TableLemmes& table, std::u16string_view reference, const std::string& chemin) {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { EcrireListeLemmes(table, reference, sortie); });
}

}  // namespace pelvaro
