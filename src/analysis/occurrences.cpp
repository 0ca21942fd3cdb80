#include "analysis/occurrences.h"

#include <algorithm>
#include <bit>

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

bool egales(const char16_t* a, const char16_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {  // four units per load: most forms settle in one or two
        std::uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The form p[debut, fin)'s first 8 units as two words (zeros past its end), and its hash. Up to
// 8 units are read as two masked words when the text goes on far enough, which spares a loop
// whose length the processor cannot guess.
struct Tete {
    std::uint64_t mots[2];
    std::uint64_t empreinte;
};
inline __attribute__((always_inline)) Tete teteDans(const char16_t* p, std::size_t n, std::size_t debut, std::size_t fin) {
    const std::size_t longueur = fin - debut;
    Tete t;
    if (debut + 8 > n) {
        t.mots[0] = t.mots[1] = 0;
        for (std::size_t j = 0; j < longueur && j < 8; ++j) t.mots[j / 4] |= std::uint64_t{p[debut + j]} << (16 * (j % 4));
    } else {
        std::memcpy(&t.mots[0], p + debut, sizeof t.mots[0]);
        std::memcpy(&t.mots[1], p + debut + 4, sizeof t.mots[1]);
        const MasquesTete& m = MasquesDe(longueur);
        t.mots[0] &= m.mots[0];
        t.mots[1] &= m.mots[1];
    }
    if (longueur <= 8 || fin + 4 > n) {
        t.empreinte = ListeOccurrences::EmpreinteSuite(p + debut, longueur, t.mots[0], t.mots[1]);
        return t;
    }
    // A longer form: the same hash as EmpreinteSuite, its words read whole and masked.
    std::uint64_t h = ListeOccurrences::Debuter(longueur, t.mots[0], t.mots[1]);
    for (std::size_t i = debut + 8; i < fin; i += 4) {
        std::uint64_t mot;
        std::memcpy(&mot, p + i, sizeof mot);
        h = ListeOccurrences::Melanger(h, mot & MasquesDe(fin - i).mots[0]);
    }
    t.empreinte = ListeOccurrences::Finir(h);
    return t;
}

// Forms found but not yet looked up: each one's bucket is prefetched when it is found and
// looked up a few forms later, so that the dictionary's cache misses overlap the scan.
class FileFormes {
public:
    explicit FileFormes(ListeOccurrences& liste) : liste_(liste) {}
    void ajouter(const char16_t* forme, std::size_t longueur, const Tete& t) { ajouter(forme, longueur, t.empreinte); }
    void ajouter(const char16_t* forme, std::size_t longueur, std::uint64_t empreinte) {
        liste_.prechauffer(empreinte);
        file_[fin_++ % kTaille] = {forme, longueur, empreinte};
        // Half-way through the queue the bucket has come in: prefetch the record it names.
        if (fin_ - debut_ > kTaille / 2) liste_.prechaufferForme(file_[(fin_ - 1 - kTaille / 2) % kTaille].empreinte);
        if (fin_ - debut_ == kTaille) sortir();
    }
    void vider() {
        while (debut_ != fin_) sortir();
    }
    // Forms already added (after vider(): all those given).
    std::size_t nbOccurrences() const { return liste_.nbOccurrences(); }

private:
    static constexpr std::size_t kTaille = 8;
    struct Attente {
        const char16_t* forme;
        std::size_t longueur;
        std::uint64_t empreinte;
    };
    void sortir() {
        const Attente& a = file_[debut_++ % kTaille];
        liste_.ajouter(a.forme, a.longueur, a.empreinte);
    }
    ListeOccurrences& liste_;
    Attente file_[kTaille];
    std::size_t debut_ = 0, fin_ = 0;
};

// Keeps the forms found for a later ajouterTrouvees(), maybe on another thread.
class Collecte {
public:
    Collecte(const char16_t* texte, std::vector<FormeTrouvee>& formes) : texte_(texte), formes_(formes) {}
    void ajouter(const char16_t* forme, std::size_t longueur, const Tete& t) {
        formes_.push_back({static_cast<std::uint32_t>(forme - texte_), static_cast<std::uint32_t>(longueur), t.empreinte,
                           {t.mots[0], t.mots[1]}});
    }
    void vider() {}

private:
    const char16_t* texte_;
    std::vector<FormeTrouvee>& formes_;
};

// Finds the forms of `texte` and gives each to `file` with its Empreinte. With an observer, the
// file gives the counts it reports.
template <bool AvecObservateur, class File>
void extraire(std::u16string_view texte, File& file, ObservateurProgression* obs) {
    const std::size_t n = texte.size();
    const char16_t* p = texte.data();
    std::size_t debut = 0;
    bool dansForme = false;
    std::size_t signale = 0;
    if constexpr (AvecObservateur) signale = file.nbOccurrences();
    for (std::size_t pas = 0; pas < n;) {
        // With an observer the text is walked in steps, so that reports and cancellation
        // checks cost nothing per unit; a form may run across steps.
        const std::size_t finPas = AvecObservateur ? std::min(n, pas + PasRapportAnalyse) : n;
        if constexpr (AvecObservateur) {
            file.vider();
            obs->pourcentage(100.0 * static_cast<double>(2 * pas + 1) / static_cast<double>(2 * n));
            if (file.nbOccurrences() != signale) obs->occurrencesTrouvees(signale = file.nbOccurrences());
            obs->pointAnnulation();
        }
        // 64 units at a time: one bit per letter, then the forms' starts and ends from the bits,
        // so that the branches follow the forms, not the units.
        for (std::size_t b = pas; b < finPas; b += 64) {
            const std::size_t l = std::min<std::size_t>(64, finPas - b);
            std::uint64_t lettres = 0;
            if (l == 64) {
                lettres = Lettres64(p + b);
            } else {
                for (std::size_t j = 0; j < l; ++j) lettres |= std::uint64_t{EstLettre(p[b + j])} << j;
            }
            const std::uint64_t avant = lettres << 1 | std::uint64_t{dansForme};
            std::uint64_t debuts = lettres & ~avant;
            std::uint64_t fins = ~lettres & avant;
            if (l < 64) fins &= (std::uint64_t{1} << l) - 1;
            while (fins != 0) {
                if (!dansForme) {
                    debut = b + static_cast<std::size_t>(std::countr_zero(debuts));
                    debuts &= debuts - 1;
                }
                const std::size_t fin = b + static_cast<std::size_t>(std::countr_zero(fins));
                fins &= fins - 1;
                file.ajouter(p + debut, fin - debut, teteDans(p, n, debut, fin));
                dansForme = false;
            }
            if (debuts != 0) {  // a form starts after the last end, and runs on
                debut = b + static_cast<std::size_t>(std::countr_zero(debuts));
                dansForme = true;
            }
        }
        pas = finPas;
    }
    if (dansForme) file.ajouter(p + debut, n - debut, teteDans(p, n, debut, n));  // the end ends the last form
    file.vider();
    if constexpr (AvecObservateur) {
        if (file.nbOccurrences() != signale) obs->occurrencesTrouvees(file.nbOccurrences());
    }
}

}  // namespace

void AjouterCleTri(std::u16string_view forme, std::string& dest) {
    for (char16_t u : forme) dest += TexteCode(NumeroCode(u));
}

void AjouterCleNeutre(std::u16string_view forme, std::string& dest) {
    for (char16_t u : forme) dest += LettreDuCode(NumeroCode(u));
}

void AjouterCodeAffichage(std::u16string_view forme, std::string& dest) {
    const std::size_t avant = dest.size();
    dest.resize(avant + 8 * forme.size());  // "&#65535;" at most per unit
    char* q = dest.data() + avant;
    for (char16_t u : forme) {
        unsigned v = u;
        const int chiffres = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
        *q++ = '&';
        *q++ = '#';
        for (int i = chiffres - 1; i >= 0; --i, v /= 10) q[i] = static_cast<char>('0' + v % 10);
        q += chiffres;
        *q++ = ';';
    }
    dest.resize(static_cast<std::size_t>(q - dest.data()));
}

std::string CleTriDe(std::u16string_view forme) {
    std::string cle;
    cle.reserve(3 * forme.size());
    AjouterCleTri(forme, cle);
    return cle;
}

std::string CleNeutreDe(std::u16string_view forme) {
    std::string cle;
    cle.reserve(forme.size());
    AjouterCleNeutre(forme, cle);
    return cle;
}

std::string CodeAffichageDe(std::u16string_view forme) {
    std::string code;
    code.reserve(8 * forme.size());
    AjouterCodeAffichage(forme, code);
    return code;
}

void ListeOccurrences::prevoir(std::size_t unites) {
    // A text of n units holds at most (n + 1) / 2 forms and n units of forms.
    constexpr std::size_t kPlafond = std::size_t{1} << 27;  // beyond it, the vectors grow as usual
    const std::size_t formes = std::min((unites + 1) / 2, kPlafond);
    const std::size_t enregistrements = std::min(unites + kEnTete * formes, kPlafond);
#ifdef __EMSCRIPTEN__
    // WebAssembly has no address space to reserve: every byte reserved is taken, and its memory
    // never shrinks. The records grow by need there.
    const bool reserver = false;
#else
    const bool reserver = true;
#endif
    if (reserver && arena_.capacity() - arena_.size() < enregistrements)
        arena_.reserve(std::max(arena_.size() + enregistrements, 2 * arena_.capacity()));
    // Start the hash table near the size that the vocabulary of such a text needs (about one
    // distinct form per 32 units on a few MB of Greek), so that it seldom grows; never above
    // 1 MiB, since a long text repeats its vocabulary.
    if (seaux_.empty()) {
        std::size_t taille = 1024;
        while (taille < (std::size_t{1} << 17) && taille < unites / 16) taille *= 2;
        seaux_.assign(taille, 0);
    }
}

char16_t* ListeOccurrences::enregistrement(const char16_t* forme, std::size_t longueur, std::uint64_t empreinte) {
    if (2 * (debuts_.size() + 1) > seaux_.size()) agrandirSeaux();
    const std::uint64_t marque = empreinte & 0xFFFFFFFF00000000ull;
    const std::size_t masque = seaux_.size() - 1;
    char16_t* r;
    for (std::size_t s = empreinte & masque;; s = (s + 1) & masque) {
        const std::uint64_t occupant = seaux_[s];
        if (occupant == 0) {
            const std::uint32_t debut = nouvelleForme(forme, longueur);
            seaux_[s] = marque | (std::uint64_t{debut} + 1);
            r = arena_.data() + debut;
            break;
        }
        if ((occupant & 0xFFFFFFFF00000000ull) != marque) continue;
        // The record holds the length and the units side by side: one load settles most lookups.
        r = arena_.data() + (static_cast<std::uint32_t>(occupant) - 1);
        if (lire(r, kLongueur) == longueur && egales(r + kEnTete, forme, longueur)) break;
    }
    return r;
}

void ListeOccurrences::ajouter(const char16_t* forme, std::size_t longueur, std::uint64_t empreinte) {
    char16_t* r = enregistrement(forme, longueur, empreinte);
    ecrire64(r, kCompte, lire64(r, kCompte) + 1);
    blocs_.compter(r);
    ++nbOccurrences_;
}

void ListeOccurrences::ajouterPlusieurs(std::u16string_view forme, std::uint64_t fois) {
    if (fois == 0) return;
    char16_t* r = enregistrement(forme.data(), forme.size(), Empreinte(forme.data(), forme.size()));
    ecrire64(r, kCompte, lire64(r, kCompte) + fois);
    nbOccurrences_ += fois;
    if (lire(r, kBloc) != blocs_.courant) {
        ecrire(r, kBloc, blocs_.courant);
        ++blocs_.formesCourant;
    }
    if (fois < blocs_.reste) {
        blocs_.reste -= static_cast<std::uint32_t>(fois);
        return;
    }
    // The current chunk fills up; each chunk after it holds this form alone.
    const std::uint64_t reste = fois - blocs_.reste;
    const std::uint64_t pleins = reste / TailleBloc;
    blocs_.complets += 1 + pleins;
    blocs_.somme += blocs_.formesCourant + pleins;
    blocs_.courant += static_cast<std::uint32_t>(1 + pleins);
    const auto dernier = static_cast<std::uint32_t>(reste % TailleBloc);
    blocs_.reste = TailleBloc - dernier;
    blocs_.formesCourant = dernier > 0 ? 1 : 0;
    if (dernier > 0) ecrire(r, kBloc, blocs_.courant);
}

std::uint32_t ListeOccurrences::nouvelleForme(const char16_t* forme, std::size_t longueur) {
    // Units past a short form's end are zeros up to 8, so that its first 8 units compare in two
    // words without masks.
    const auto debut = static_cast<std::uint32_t>(arena_.size());
    arena_.resize(debut + kEnTete + std::max<std::size_t>(longueur, 8));
    char16_t* r = arena_.data() + debut;
    std::copy(forme, forme + longueur, r + kEnTete);
    ecrire(r, kLongueur, static_cast<std::uint32_t>(longueur));
    debuts_.push_back(debut);
    nbUnites_ += longueur;
    return debut;
}

void ListeOccurrences::agrandirSeaux() {
    std::size_t taille = seaux_.empty() ? 1024 : seaux_.size() * 2;
    while (taille < 2 * (debuts_.size() + 1)) taille *= 2;  // after libererIndex(): room for every form
    VecteurGrandesPages<std::uint64_t> nouveaux(taille, 0);
    const std::size_t masque = nouveaux.size() - 1;
    for (std::uint32_t debut : debuts_) {
        const char16_t* r = arena_.data() + debut;
        const std::uint64_t h = Empreinte(r + kEnTete, lire(r, kLongueur));
        std::size_t s = h & masque;
        while (nouveaux[s] != 0) s = (s + 1) & masque;
        nouveaux[s] = (h & 0xFFFFFFFF00000000ull) | (std::uint64_t{debut} + 1);
    }
    seaux_.swap(nouveaux);
}

void ListeOccurrences::ajouterTrouvees(const char16_t* texte, const FormeTrouvee* formes, std::size_t nombre) {
    // The counters and the table's addresses live in locals for the batch: members written
    // through the records' pointers would be reloaded at every form. Prefetching as the scan's
    // queue does: bucket 32 forms ahead, record 16 ahead.
    constexpr std::size_t kAvance = 32;
    if (seaux_.empty()) agrandirSeaux();
    Blocs blocs = blocs_;
    const std::uint64_t* seaux = seaux_.data();
    std::size_t masque = seaux_.size() - 1;
    char16_t* arena = arena_.data();
    for (std::size_t i = 0; i < nombre; ++i) {
        if (i + kAvance < nombre) __builtin_prefetch(seaux + (formes[i + kAvance].empreinte & masque));
        if (i + kAvance / 2 < nombre) {
            const std::uint64_t occupant = seaux[formes[i + kAvance / 2].empreinte & masque];
            if (occupant != 0) __builtin_prefetch(arena + (static_cast<std::uint32_t>(occupant) - 1));
        }
        const FormeTrouvee& t = formes[i];
        const char16_t* forme = texte + t.debut;
        const std::uint64_t marque = t.empreinte & 0xFFFFFFFF00000000ull;
        char16_t* r = nullptr;
        for (std::size_t s = t.empreinte & masque;; s = (s + 1) & masque) {
            const std::uint64_t occupant = seaux[s];
            if (occupant == 0) break;
            if ((occupant & 0xFFFFFFFF00000000ull) != marque) continue;
            // The first 8 units against the words the scan kept, without a branch on the length
            // (both are zeros past a short form's end); only a longer form loops.
            char16_t* c = arena + (static_cast<std::uint32_t>(occupant) - 1);
            const std::uint64_t ecart = (lire(c, kLongueur) ^ t.longueur) | (lire64(c, kEnTete) ^ t.mots[0]) |
                                        (lire64(c, kEnTete + 4) ^ t.mots[1]);
            if (ecart == 0 && (t.longueur <= 8 || egales(c + kEnTete + 8, forme + 8, t.longueur - 8))) {
                r = c;
                break;
            }
        }
        if (r == nullptr) {  // a new form: the table and the records may move
            r = enregistrement(forme, t.longueur, t.empreinte);
            seaux = seaux_.data();
            masque = seaux_.size() - 1;
            arena = arena_.data();
        }
        ecrire64(r, kCompte, lire64(r, kCompte) + 1);
        blocs.compter(r);
    }
    nbOccurrences_ += nombre;
    blocs_ = blocs;
}

void TrouverFormes(std::u16string_view texte, std::vector<FormeTrouvee>& formes) {
    Collecte collecte(texte.data(), formes);
    extraire<false>(texte, collecte, nullptr);
}

void ExtraireOccurrences(std::u16string_view texte, ListeOccurrences& liste, ObservateurProgression* observateur) {
    liste.prevoir(texte.size());
    FileFormes file(liste);
    if (observateur)
        extraire<true>(texte, file, observateur);
    else
        extraire<false>(texte, file, nullptr);
}

ListeOccurrences ExtraireOccurrences(std::u16string_view texte, ObservateurProgression* observateur) {
    ListeOccurrences liste;
    ExtraireOccurrences(texte, liste, observateur);
    return liste;
}

}  // namespace pelvaro
