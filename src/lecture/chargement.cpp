#include "lecture/chargement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "analysis/erreur_fichier.h"
#include "analysis/memoire.h"

namespace pelvaro {
namespace {

// Gathers the slices end to end in the destination.
class Rassembleur : public RecepteurTranches {
public:
    Rassembleur(DestinationTexte& destination, std::vector<std::string>* avertissements)
        : destination_(destination), avertissements_(avertissements) {}

    void annoncer(std::size_t unites) override {
        reserver(std::min(unites, LimitesLecture<std::size_t>::unites - 1) + 1);  // no wrap on 32 bits
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        if (taille_ + nombre > capacite_) reserver(std::max(taille_ + nombre, capacite_ + capacite_ / 2 + 65536));
        if (nombre > 0) std::memcpy(debut_ + taille_, unites, nombre * sizeof(char16_t));
        taille_ += nombre;
    }
    void avertir(const std::string& raison) override {
        if (avertissements_) avertissements_->push_back(raison);
    }
    bool peutRecommencer() const override { return true; }
    void recommencer() override { taille_ = 0; }

    void terminer() { destination_.redimensionner(taille_); }

private:
    void reserver(std::size_t capacite) {
        if (capacite <= capacite_) return;
        debut_ = destination_.redimensionner(capacite);
        capacite_ = capacite;
    }

    DestinationTexte& destination_;
    std::vector<std::string>* avertissements_;
    char16_t* debut_ = nullptr;
    std::size_t taille_ = 0, capacite_ = 0;
};

// A std::u16string as destination; it zero-fills what it adds (C++20 offers no way around it).
class DestinationChaine : public DestinationTexte {
public:
    explicit DestinationChaine(std::u16string& texte) : texte_(texte) {}
    char16_t* redimensionner(std::size_t nombre) override {
        if (nombre > texte_.capacity()) {
            texte_.reserve(nombre);
            ConseillerGrandesPages(texte_.data(), texte_.capacity() * sizeof(char16_t));
        }
        texte_.resize(nombre);
        return texte_.data();
    }

private:
    std::u16string& texte_;
};

// Runs `lire`, turning a failed allocation of the destination into the loader's message.
template <class Lire>
void avecMemoire(const std::string& nom, Lire&& lire) {
    try {
        lire();
    } catch (const std::bad_alloc&) {
        throw ErreurFichier(nom, MessageMemoireInsuffisante(nom));
    } catch (const std::length_error&) {
        throw ErreurFichier(nom, MessageMemoireInsuffisante(nom));
    }
}

// Slices as large as possible: the whole text is wanted, and fewer cuts cost less.
constexpr OptionsLecture kEntier{std::size_t{1} << 20, Decoupage::Formes};

}  // namespace

TexteCharge::~TexteCharge() { LibererGrandesPages(unites_, capacite_ * sizeof(char16_t)); }

char16_t* TexteCharge::redimensionner(std::size_t nombre) {
    if (nombre > capacite_) {
        if (nombre > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
        // A block aligned on huge pages: a whole text is touched once, front to back, and small
        // pages would cost a fault every 4 KiB.
        auto* p = static_cast<char16_t*>(AllouerGrandesPages(nombre * sizeof(char16_t)));
        if (taille_ > 0) std::memcpy(p, unites_, std::min(taille_, nombre) * sizeof(char16_t));
        LibererGrandesPages(unites_, capacite_ * sizeof(char16_t));
        unites_ = p;
        capacite_ = nombre;
    }
    taille_ = nombre;
    return unites_;
}

void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination,
                         std::vector<std::string>* avertissements) {
    Rassembleur r(destination, avertissements);
    avecMemoire(nom, [&] {
        LireParTranches(descripteur, nom, r, kEntier);
        r.terminer();
    });
}

void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination,
                         std::vector<std::string>* avertissements) {
    Rassembleur r(destination, avertissements);
    avecMemoire(chemin, [&] {
        LireParTranches(chemin, r, kEntier);
        r.terminer();
    });
}

std::u16string ChargerTexteUnicode(const std::string& chemin, std::vector<std::string>* avertissements) {
    std::u16string texte;
    DestinationChaine destination(texte);
    ChargerTexteUnicode(chemin, destination, avertissements);
    if (texte.capacity() - texte.size() > texte.size() / 8 + 4096) texte.shrink_to_fit();  // only after a growth
    return texte;
}

void DecoderTexteUnicode(std::string_view octets, DestinationTexte& destination, const std::string& nom,
                         std::vector<std::string>* avertissements) {
    Rassembleur r(destination, avertissements);
    avecMemoire(nom, [&] {
        LireOctetsParTranches(octets, nom, r, kEntier);
        r.terminer();
    });
}

std::u16string DecoderTexteUnicode(std::string_view octets, std::vector<std::string>* avertissements) {
    std::u16string texte;
    DestinationChaine destination(texte);
    DecoderTexteUnicode(octets, destination, "-", avertissements);
    return texte;
}

}  // namespace pelvaro
