#include "lexique/table_lemmes.h"

#include <algorithm>
#include <atomic>
#include <deque>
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

TableLemmes::FormeDuLemme TableLemmes::formeDuLemme(const Forme& f, std::uint32_t rangee) const {
    const std::u16string_view entree = f.statut == StatutLemme::Inconnu ? std::u16string_view()
                                       : f.longueurEntree == 0           ? lemmeDeRang(rangee)
                                                                         : std::u16string_view(unites_.data() + f.debutEntree, f.longueurEntree);
    return {{unites_.data() + f.debut, f.longueur}, f.nbAttestations, f.statut, f.numero, entree,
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

    // Each distinct form, taken in alphabetical order (which settles ties among a row's forms),
    // is looked up once, guessed when the lookup leaves it unknown, then grouped. On a large
    // table the second half goes to a second thread: all of it only reads the lexicons. The
    // observer is called from this thread only.
    struct Choix {
        std::u16string_view lemme;   // into the lexicons, the groups or a thread's guesses
        std::u16string_view entree;  // only when grouped under another headword
        std::u16string_view regle;
        StatutLemme statut;
        bool dernierRecours;
    };
    std::vector<Choix> choix(nbF);
    std::deque<std::u16string> devines[2];  // each thread's guessed strings, kept in place
    std::atomic<bool> arret{false};
    const Devineur* devineur = lemmatiseur.lexique() ? lemmatiseur.devineur() : nullptr;
    const Regroupements* groupes = lemmatiseur.regroupement() ? lemmatiseur.regroupements() : nullptr;
    auto choisir = [&](std::size_t debut, std::size_t fin, std::deque<std::u16string>& gardees, ObservateurProgression* obs) {
        for (std::size_t i = debut; i < fin; ++i) {
            const std::u16string_view forme = formes.formeDeNumero(formes.numeroAlphabetique(i));
            Choix& c = choix[i];
            c.entree = c.regle = {};
            c.dernierRecours = false;
            c.statut = lemmatiseur.choisir(forme, c.lemme);
            if (c.statut == StatutLemme::Inconnu && devineur) {
                Devinette d = devineur->deviner(forme, *lemmatiseur.lexique());
                if (d.trouvee()) {
                    c.statut = StatutLemme::Devine;
                    c.lemme = gardees.emplace_back(std::move(d.lemme));
                    c.regle = gardees.emplace_back(std::move(d.regle));
                    c.dernierRecours = d.etape == EtapeDevinette::DernierRecours;
                }
            }
            if (c.statut != StatutLemme::Inconnu && groupes)
                if (const std::u16string* sous = groupes->sous(c.lemme)) {
                    c.entree = c.lemme;
                    c.lemme = *sous;
                }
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
        if (milieu < nbF) second = std::thread([&] { choisir(milieu, nbF, devines[1], nullptr); });
        try {
            choisir(0, milieu, devines[0], observateur);
        } catch (...) {
            arret = true;
            if (second.joinable()) second.join();
            throw;
        }
        if (second.joinable()) second.join();
    }

    // Rows gathered by headword (unknown forms apart), numbered as they first show up.
    struct RangeeLue {
        std::u16string_view lemme;
        std::uint64_t nbAttestations = 0;
        StatutLemme statut = StatutLemme::Personnel;
        std::uint32_t nbFormes = 0;
    };
    std::vector<RangeeLue> rangees;
    std::vector<std::uint32_t> rangeeDe(nbF);     // by alphabetical position of the form
    std::vector<std::uint64_t> attestations(nbF);  // the same
    std::unordered_map<std::u16string_view, std::uint32_t> rangeeDuLemme;  // views into the lexicons
    std::size_t nbUnites = 0;
    for (std::size_t i = 0; i < nbF; ++i) {
        const std::uint32_t numero = formes.numeroAlphabetique(i);
        const Choix& c = choix[i];
        std::uint32_t r;
        if (c.statut == StatutLemme::Inconnu) {
            r = static_cast<std::uint32_t>(rangees.size());
            rangees.push_back({formes.formeDeNumero(numero), 0, StatutLemme::Inconnu, 0});
            nbUnites += rangees.back().lemme.size();
        } else {
            const auto [it, nouveau] = rangeeDuLemme.try_emplace(c.lemme, static_cast<std::uint32_t>(rangees.size()));
            if (nouveau) {
                rangees.push_back({c.lemme, 0, StatutLemme::Personnel, 0});
                nbUnites += c.lemme.size();
            }
            r = it->second;
        }
        RangeeLue& rangee = rangees[r];
        attestations[i] = formes.nbAttestationsDeNumero(numero);
        rangee.nbAttestations += attestations[i];
        rangee.statut = std::min(rangee.statut, c.statut);
        ++rangee.nbFormes;
        rangeeDe[i] = r;
        nbUnites += formes.formeDeNumero(numero).size() + c.entree.size() + c.regle.size();
        if (observateur && i % 4096 == 4095) observateur->pointAnnulation();
    }

    // Rows in alphabetical order of headword; a headword before an unknown form spelled alike.
    // The order's key is spelled once per row, as LemmeAvant reads it, in bytes (its values stay
    // below 256 but for a unit that is no letter, which sorts last either way), so that the sort
    // compares plain byte strings.
    std::string cles;
    std::vector<std::uint32_t> debutCle(rangees.size() + 1, 0);
    for (std::size_t r = 0; r < rangees.size(); ++r) {
        const std::u16string_view l = rangees[r].lemme;
        for (std::size_t d = 0; d <= 2 * l.size(); ++d)
            cles.push_back(static_cast<char>(std::min(octetCle<false>(l, d), 255u)));
        debutCle[r + 1] = static_cast<std::uint32_t>(cles.size());
    }
    auto cle = [&](std::uint32_t r) { return std::string_view(cles.data() + debutCle[r], debutCle[r + 1] - debutCle[r]); };
    // Sorted on the key's first 8 bytes, which tell most headwords apart, then on the rest.
    struct Tri {
        std::uint64_t prefixe;
        std::uint32_t rangee;
    };
    std::vector<Tri> tri(rangees.size());
    for (std::uint32_t r = 0; r < tri.size(); ++r) {
        const std::string_view c = cle(r);
        std::uint64_t p = 0;
        for (std::size_t k = 0; k < 8; ++k) p = p << 8 | (k < c.size() ? static_cast<unsigned char>(c[k]) : 0u);
        tri[r] = {p, r};
    }
    std::sort(tri.begin(), tri.end(), [&](const Tri& ta, const Tri& tb) {
        if (ta.prefixe != tb.prefixe) return ta.prefixe < tb.prefixe;
        const std::uint32_t a = ta.rangee, b = tb.rangee;
        if (const int c = cle(a).compare(cle(b)); c != 0) return c < 0;
        const RangeeLue &ra = rangees[a], &rb = rangees[b];
        if (ra.lemme != rb.lemme) return CodeAffichageAvant(ra.lemme, rb.lemme);
        return ra.statut > rb.statut;
    });
    std::vector<std::uint32_t> ordre(rangees.size());
    for (std::size_t k = 0; k < tri.size(); ++k) ordre[k] = tri[k].rangee;
    if (observateur) observateur->pointAnnulation();

    // Each row's forms (alphabetical positions) by decreasing count, then alphabetically.
    std::vector<std::uint32_t> position(rangees.size()), premiere(rangees.size() + 1, 0);
    for (std::uint32_t k = 0; k < ordre.size(); ++k) {
        position[ordre[k]] = k;
        premiere[k + 1] = premiere[k] + rangees[ordre[k]].nbFormes;
    }
    // All forms by decreasing count (alphabetical among equals), then dealt out to their rows.
    std::vector<std::uint32_t> parCompte(nbF), parRangee(nbF);
    std::iota(parCompte.begin(), parCompte.end(), 0u);
    std::stable_sort(parCompte.begin(), parCompte.end(), [&](std::uint32_t a, std::uint32_t b) { return attestations[a] > attestations[b]; });
    {
        std::vector<std::uint32_t> curseur(premiere.begin(), premiere.end() - 1);
        for (std::uint32_t i : parCompte) parRangee[curseur[position[rangeeDe[i]]]++] = i;
    }

    TableLemmes t;
    t.rangeeDeForme_.assign(nbF, 0);
    t.formeDeNumero_.assign(nbF, 0);
    t.rangs_.reserve(rangees.size());
    t.formes_.reserve(nbF);
    t.unites_.reserve(nbUnites);
    std::vector<std::u16string_view> regroupes;
    for (std::uint32_t k = 0; k < ordre.size(); ++k) {
        const RangeeLue& rl = rangees[ordre[k]];
        TableLemmes::Rangee rangee{static_cast<std::uint32_t>(t.unites_.size()), static_cast<std::uint32_t>(rl.lemme.size()),
                                   static_cast<std::uint32_t>(t.formes_.size()), rl.nbFormes, rl.nbAttestations, rl.statut};
        t.unites_ += rl.lemme;
        regroupes.clear();
        rangee.dernierRecours = rl.statut == StatutLemme::Devine;
        for (std::uint32_t j = premiere[k]; j < premiere[k + 1]; ++j) {
            const std::uint32_t i = parRangee[j];
            const Choix& c = choix[i];
            const std::uint32_t numero = formes.numeroAlphabetique(i);
            const std::u16string_view f = formes.formeDeNumero(numero);
            t.rangeeDeForme_[numero - 1] = k;
            t.formeDeNumero_[numero - 1] = static_cast<std::uint32_t>(t.formes_.size());
            TableLemmes::Forme forme{static_cast<std::uint32_t>(t.unites_.size()), static_cast<std::uint32_t>(f.size()),
                                     attestations[i], numero, c.statut, c.dernierRecours};
            t.unites_ += f;
            if (!c.entree.empty()) {
                forme.debutEntree = static_cast<std::uint32_t>(t.unites_.size());
                forme.longueurEntree = static_cast<std::uint32_t>(c.entree.size());
                t.unites_ += c.entree;
                regroupes.push_back(c.entree);
            }
            if (!c.regle.empty()) {
                forme.debutRegle = static_cast<std::uint32_t>(t.unites_.size());
                forme.longueurRegle = static_cast<std::uint32_t>(c.regle.size());
                t.unites_ += c.regle;
            }
            if (c.statut != StatutLemme::Devine || !c.dernierRecours) rangee.dernierRecours = false;
            t.formes_.push_back(forme);
        }
        if (!regroupes.empty()) {
            std::sort(regroupes.begin(), regroupes.end(), LemmeAvant);
            regroupes.erase(std::unique(regroupes.begin(), regroupes.end()), regroupes.end());
            rangee.debutRegroupes = static_cast<std::uint32_t>(t.unites_.size());
            for (std::size_t i = 0; i < regroupes.size(); ++i) {
                if (i > 0) t.unites_ += u", ";
                t.unites_ += regroupes[i];
            }
            rangee.longueurRegroupes = static_cast<std::uint32_t>(t.unites_.size() - rangee.debutRegroupes);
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
