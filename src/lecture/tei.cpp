#include "lecture/tei.h"

// Both expats the programs link (Debian's, the browser build's own) are built with DTD support;
// the header declares the bounds on entity expansion only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>
#ifdef __EMSCRIPTEN__
#include <sys/random.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fichiers/erreur_fichier.h"
#include "lecture/encodages.h"

namespace pelvaro {

// ---------------------------------------------------------------------------------------------
// Detection

namespace {

// The first bytes as ASCII (other characters become '?'), after the mark; UTF-16 is told by its
// mark or by "<?" or "<!" in its first two units.
std::string enAscii(std::string_view o) {
    auto u16 = [&](std::size_t debut, bool gros) {
        std::string s;
        for (std::size_t i = debut; i + 1 < o.size(); i += 2) {
            const unsigned char fort = static_cast<unsigned char>(gros ? o[i] : o[i + 1]);
            const unsigned char faible = static_cast<unsigned char>(gros ? o[i + 1] : o[i]);
            s.push_back(fort == 0 && faible < 0x80 ? static_cast<char>(faible) : '?');
        }
        return s;
    };
    if (o.starts_with("\xEF\xBB\xBF")) return std::string(o.substr(3));
    if (o.starts_with("\xFF\xFE")) return u16(2, false);
    if (o.starts_with("\xFE\xFF")) return u16(2, true);
    if (o.size() >= 4 && o[0] == '<' && o[1] == 0 && o[3] == 0) return u16(0, false);
    if (o.size() >= 4 && o[0] == 0 && o[1] == '<' && o[2] == 0) return u16(0, true);
    return std::string(o);
}

bool espaceXml(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool lettreNom(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80 || c == '?';
}

constexpr std::string_view kEspaceTei = "http://www.tei-c.org/ns/1.0";

}  // namespace

bool EstTei(std::string_view debut) noexcept {
    try {
        const std::string s = enAscii(debut.substr(0, OctetsDetectionTei));
        std::size_t i = 0;
        for (;;) {
            while (i < s.size() && espaceXml(s[i])) ++i;
            if (i >= s.size() || s[i] != '<') return false;
            if (s.compare(i, 2, "<?") == 0) {
                const std::size_t f = s.find("?>", i + 2);
                if (f == std::string::npos) return false;
                i = f + 2;
            } else if (s.compare(i, 4, "<!--") == 0) {
                const std::size_t f = s.find("-->", i + 4);
                if (f == std::string::npos) return false;
                i = f + 3;
            } else if (s.compare(i, 9, "<!DOCTYPE") == 0) {
                // To its '>', past an internal subset and quoted strings.
                int crochets = 0;
                char guillemet = 0;
                for (i += 9; i < s.size(); ++i) {
                    const char c = s[i];
                    if (guillemet) {
                        if (c == guillemet) guillemet = 0;
                    } else if (c == '"' || c == '\'') {
                        guillemet = c;
                    } else if (c == '[') {
                        ++crochets;
                    } else if (c == ']') {
                        --crochets;
                    } else if (c == '>' && crochets <= 0) {
                        break;
                    }
                }
                if (i >= s.size()) return false;
                ++i;
            } else {
                break;
            }
        }
        // The root element: its name, then its attributes up to '>'.
        std::size_t f = ++i;
        while (f < s.size() && lettreNom(s[f])) ++f;
        const std::string nom = s.substr(i, f - i);
        if (nom == "TEI.2") return true;
        const std::size_t deux = nom.find(':');
        const std::string prefixe = deux == std::string::npos ? "" : nom.substr(0, deux);
        if (nom.substr(deux == std::string::npos ? 0 : deux + 1) != "TEI") return false;
        const std::string attendu = prefixe.empty() ? "xmlns" : "xmlns:" + prefixe;
        i = f;
        for (;;) {
            while (i < s.size() && espaceXml(s[i])) ++i;
            if (i >= s.size() || s[i] == '>' || s[i] == '/') return false;
            f = i;
            while (f < s.size() && lettreNom(s[f])) ++f;
            if (f == i) return false;
            const std::string attribut = s.substr(i, f - i);
            i = f;
            while (i < s.size() && espaceXml(s[i])) ++i;
            if (i >= s.size() || s[i] != '=') return false;
            ++i;
            while (i < s.size() && espaceXml(s[i])) ++i;
            if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
            f = s.find(s[i], i + 1);
            if (f == std::string::npos) return false;
            if (attribut == attendu) return std::string_view(s).substr(i + 1, f - i - 1) == kEspaceTei;
            i = f + 1;
        }
    } catch (...) {
        return false;  // out of memory for 16 KiB: not told as TEI
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

enum class Genre : std::uint8_t {
    Separateur,  // its tags separate words
    Bloc,        // its tags start and end a line
    EnLigne,     // its tags do not cut a word
    Saute,       // left out with its content
    SauteChoix,  // left out inside a `choice`, else inline
    Coupure,     // lb, pb, cb: a line (lb) or a space, nothing with break="no"
    Corps,       // body
    Choix,       // choice (inline)
};

Genre genreDe(std::string_view nom) {
    static const std::unordered_map<std::string_view, Genre> genres = [] {
        std::unordered_map<std::string_view, Genre> g;
        for (const char* n : {"teiHeader", "front", "back", "note", "speaker", "head", "bibl", "label", "fw", "figDesc",
                              "rdg", "rdgGrp"})
            g[n] = Genre::Saute;
        for (const char* n : {"hi",   "add",      "del",       "supplied", "unclear", "surplus",   "corr",
                              "reg",  "expan",    "ex",        "am",       "foreign", "emph",      "term",
                              "name", "persName", "placeName", "num",      "date",    "milestone", "anchor"})
            g[n] = Genre::EnLigne;
        for (const char* n : {"sic", "orig", "abbr"}) g[n] = Genre::SauteChoix;
        for (const char* n : {"lb", "pb", "cb"}) g[n] = Genre::Coupure;
        for (const char* n : {"div",    "div1",     "div2",     "div3",     "div4",     "div5",   "div6",   "div7",
                              "p",      "l",        "lg",       "sp",       "ab",       "item",   "list",   "table",
                              "row",    "castList", "castItem", "stage",    "trailer",  "closer", "opener", "salute",
                              "signed", "dateline", "byline",   "epigraph", "argument", "quote",  "cit"})
            g[n] = Genre::Bloc;
        g["body"] = Genre::Corps;
        g["choice"] = Genre::Choix;
        return g;
    }();
    const auto it = genres.find(nom);
    return it == genres.end() ? Genre::Separateur : it->second;
}

// The local name of an element or attribute (expat writes "namespace name").
std::string_view local(const XML_Char* nom) {
    const char* espace = std::strrchr(nom, ' ');
    return espace ? std::string_view(espace + 1) : std::string_view(nom);
}

const char* attribut(const XML_Char** atts, std::string_view nom) {
    for (; *atts; atts += 2)
        if (local(atts[0]) == nom && std::strchr(atts[0], ' ') == nullptr) return atts[1];
    return nullptr;
}

const char* const kDemesure = "les entités se développent démesurément (fichier refusé)";

std::string raisonExpat(XML_Error code) {
    switch (code) {
        case XML_ERROR_NO_MEMORY: return "mémoire insuffisante";
        case XML_ERROR_SYNTAX: return "erreur de syntaxe";
        case XML_ERROR_NO_ELEMENTS: return "aucun élément";
        case XML_ERROR_INVALID_TOKEN: return "caractère ou balise invalide";
        case XML_ERROR_UNCLOSED_TOKEN: return "balise inachevée";
        case XML_ERROR_PARTIAL_CHAR: return "caractère incomplet";
        case XML_ERROR_TAG_MISMATCH: return "la balise fermante ne correspond pas à l'ouvrante";
        case XML_ERROR_DUPLICATE_ATTRIBUTE: return "attribut en double";
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "du texte suit l'élément racine";
        case XML_ERROR_UNDEFINED_ENTITY: return "entité inconnue";
        case XML_ERROR_RECURSIVE_ENTITY_REF: return "entité récursive";
        case XML_ERROR_ASYNC_ENTITY: return "entité mal imbriquée";
        case XML_ERROR_BAD_CHAR_REF: return "référence de caractère invalide";
        case XML_ERROR_UNKNOWN_ENCODING: return "encodage inconnu";
        case XML_ERROR_INCORRECT_ENCODING: return "l'encodage déclaré ne correspond pas au contenu";
        case XML_ERROR_UNCLOSED_CDATA_SECTION: return "section CDATA non fermée";
        case XML_ERROR_UNBOUND_PREFIX: return "préfixe d'espace de noms non déclaré";
        case XML_ERROR_XML_DECL: return "déclaration XML invalide";
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
        case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return kDemesure;
#endif
        default: return "XML mal formé";
    }
}

enum class Attente : std::uint8_t { Rien, Espace, Ligne };

// An element open at the parser's current point.
struct Ouvert {
    Genre genre;
    bool niveau;  // it opened a citation level
};

// A level open: the element's value, at which level.
struct NiveauOuvert {
    std::size_t niveau;
    std::string valeur;
};

constexpr std::size_t kTamponMaximum = std::size_t{1} << 18;

}  // namespace

constexpr std::uint64_t kExpansionMinimale = std::uint64_t{8} << 20;

struct LecteurTei::Etat {
    Etat(const std::string& n, SortieUnites* s, SortieTexteLu* l, TableCitations* c, const PassageDemande* p)
        : nom(n), sortieLu(l), citations(c) {
        if (s) decodeur.emplace(*s, c);
        if (p) filtre.emplace(*p);
    }
    ~Etat() {
        if (parseur) XML_ParserFree(parseur);
    }

    const std::string& nom;
    std::optional<DecodeurTexteLu> decodeur;  // the text as read decoded here...
    SortieTexteLu* sortieLu;                  // ... or handed over as it is
    TableCitations* citations;
    std::optional<FiltrePassage> filtre;
    bool garde_ = true;  // the text met is in the passage (always without one)
    XML_Parser parseur = nullptr;
    std::exception_ptr erreur;
    std::string raison;            // a reason of our own to stop (an entity not declared)
    std::uint64_t octets = 0;      // fed so far
    std::uint64_t caracteres = 0;  // of character data, entities expanded

    void refuserExpansion() {
        if (!raison.empty()) return;
        raison = kDemesure;
        XML_StopParser(parseur, XML_FALSE);
    }

    std::vector<Ouvert> ouverts;
    std::size_t saut = 0;      // depth inside an element left out
    bool sautEnLigne = false;  // ... whose tags do not cut a word
    std::size_t corps = 0;     // bodies open
    Attente attente = Attente::Rien;
    bool ecrit = false;  // some text was yielded
    std::string tampon;  // the text as read, UTF-8, not yet decoded

    // The citation scheme: from the cRefPatterns (most levels wins), else textpart divs then l.
    struct Motif {
        std::size_t niveaux;
        std::string nom;
        std::string remplacement;
    };
    std::vector<Motif> motifs;
    std::vector<std::string> etats;  // refState/state units, in order
    bool schemaPret = false;
    std::vector<NiveauCitation> schema;
    std::vector<NiveauOuvert> niveaux;
    bool citationChangee = true;
    std::vector<CitationLue> enAttente;
    CitationLue citationCourante{0, {}, 0};

    void preparerSchema() {
        schemaPret = true;
        const Motif* meilleur = nullptr;
        for (Motif& m : motifs) {
            m.niveaux = NiveauxDuMotif(m.remplacement).size();
            if (m.niveaux > 0 && (!meilleur || m.niveaux > meilleur->niveaux)) meilleur = &m;
        }
        if (meilleur) {
            schema = NiveauxDuMotif(meilleur->remplacement);
            // Each pattern names its deepest level; the refStates name them all.
            for (const Motif& m : motifs)
                if (m.niveaux > 0 && m.niveaux <= schema.size() && !m.nom.empty()) schema[m.niveaux - 1].nom = m.nom;
            if (etats.size() == schema.size())
                for (std::size_t i = 0; i < schema.size(); ++i)
                    if (schema[i].nom.empty()) schema[i].nom = etats[i];
        }
        if (citations) citations->niveaux = schema;
    }

    // The level the element opens, or -1.
    long niveauDe(std::string_view nom, const XML_Char** atts) const {
        const char* type = attribut(atts, "type");
        if (type && (std::strcmp(type, "edition") == 0 || std::strcmp(type, "translation") == 0 ||
                     std::strcmp(type, "commentary") == 0))
            return -1;
        const std::size_t k = niveaux.empty() ? 0 : niveaux.back().niveau + 1;
        if (!schema.empty()) {
            const char* sousType = attribut(atts, "subtype");
            auto va = [&](std::size_t i) {
                return schema[i].element == nom &&
                       (schema[i].sousType.empty() || (sousType && schema[i].sousType == sousType));
            };
            if (k < schema.size() && va(k)) return static_cast<long>(k);
            if (k > 0 && va(k - 1)) return static_cast<long>(k - 1);  // the innermost gives the value
            return -1;
        }
        // No pattern: the nested textpart divs, then the lines.
        if (dansLigne) return -1;
        const bool divPartie = (nom == "div" && type && std::strcmp(type, "textpart") == 0) ||
                               (nom.size() == 4 && nom.starts_with("div") && nom[3] >= '1' && nom[3] <= '7');
        if (divPartie || nom == "l") return static_cast<long>(k);
        return -1;
    }
    std::size_t dansLigne = 0;  // without a pattern: lines open (a level of their own, the last)

    void texteCitation(std::string& s, std::uint8_t& profondeur) const {
        std::vector<const std::string*> valeurs;
        for (const NiveauOuvert& n : niveaux) {
            if (valeurs.size() <= n.niveau) valeurs.resize(n.niveau + 1, nullptr);
            valeurs[n.niveau] = &n.valeur;
        }
        profondeur = 0;
        for (const std::string* v : valeurs) {
            if (!v) continue;
            if (profondeur++ > 0) s.push_back('.');
            s.append(*v);
        }
    }

    // The text as read so far goes on, decoded here or handed over.
    void vider() {
        if (decodeur) {
            decodeur->decoder(tampon, enAttente);
        } else if (!tampon.empty()) {
            sortieLu->texteLu(tampon, enAttente);
        }
        tampon.clear();
        enAttente.clear();
    }

    void attendre(Attente a) {
        if (a > attente) attente = a;
    }

    void texte(const char* s, std::size_t n) {
        // XML allows no control below the space but tab, LF and CR: every byte up to 0x20 is
        // white space, one comparison a byte.
        const auto* o = reinterpret_cast<const unsigned char*>(s);
        std::size_t i = 0;
        while (i < n) {
            if (o[i] <= 0x20) {
                attendre(Attente::Espace);
                while (++i < n && o[i] <= 0x20) {
                }
                continue;
            }
            i = citationChangee || !garde_ ? mot(s, i, n) : copier(o, i, n);
        }
        if (tampon.size() >= kTamponMaximum) vider();
    }

    // The word at s[i] (a citation starts there, or the text is out of the passage); returns
    // where it ends.
    std::size_t mot(const char* s, std::size_t i, std::size_t n) {
        const auto* o = reinterpret_cast<const unsigned char*>(s);
        std::size_t j = i + 1;
        while (j < n && o[j] > 0x20) ++j;
        bool nouvelle = false;
        if (citationChangee) {
            citationChangee = false;
            citationCourante.texte.clear();
            texteCitation(citationCourante.texte, citationCourante.profondeur);
            if (filtre) garde_ = filtre->garder(citationCourante.texte);
            nouvelle = true;
        }
        if (!garde_) return j;  // out of the passage: the separators wait for the next text kept
        if (ecrit && attente != Attente::Rien) tampon.push_back(attente == Attente::Ligne ? '\n' : ' ');
        attente = Attente::Rien;
        if (nouvelle) {
            citationCourante.octet = tampon.size();
            enAttente.push_back(citationCourante);
        }
        tampon.append(s + i, j - i);
        ecrit = true;
        return j;
    }

    // The rest of the character data from o[i], not white space, kept and in the citation met
    // last: copied in one pass, each run of white space becoming one space, eight bytes at a
    // time while they hold none. Returns n.
    std::size_t copier(const unsigned char* o, std::size_t i, std::size_t n) {
        const std::size_t avant = tampon.size();
        tampon.resize(avant + 1 + (n - i) + 8);  // the copy writes eight bytes at a time
        char* const d = tampon.data();
        std::size_t q = avant;
        if (ecrit && attente != Attente::Rien) d[q++] = attente == Attente::Ligne ? '\n' : ' ';
        attente = Attente::Rien;
        ecrit = true;
        constexpr std::uint64_t kUns = 0x0101010101010101u;
        for (;;) {
            // A word: eight bytes at a time while none is white space (the lowest byte flagged
            // by the test is the first one up to 0x20), then byte by byte.
            for (; i + 8 <= n; i += 8, q += 8) {
                std::uint64_t w;
                std::memcpy(&w, o + i, 8);
                std::memcpy(d + q, &w, 8);
                const std::uint64_t blancs = (w - 0x21 * kUns) & ~w & (0x80 * kUns);
                if (blancs) {
                    const std::size_t k = static_cast<std::size_t>(std::countr_zero(blancs)) / 8;
                    i += k;
                    q += k;
                    break;
                }
            }
            while (i < n && o[i] > 0x20) d[q++] = static_cast<char>(o[i++]);
            if (i == n) break;
            while (++i < n && o[i] <= 0x20) {
            }
            if (i == n) {
                attendre(Attente::Espace);
                break;
            }
            d[q++] = ' ';
        }
        tampon.resize(q);
        return n;
    }

    void debut(const XML_Char* nomComplet, const XML_Char** atts) {
        const std::string_view nom = local(nomComplet);
        // The citation scheme, in the header.
        if (nom == "cRefPattern") {
            const char* r = attribut(atts, "replacementPattern");
            const char* n = attribut(atts, "n");
            if (r) motifs.push_back(Motif{0, n ? n : "", r});
        } else if (nom == "refState" || nom == "state") {
            const char* u = attribut(atts, "unit");
            etats.push_back(u ? u : "");
        }
        if (saut > 0) {
            ++saut;
            return;
        }
        Genre genre = genreDe(nom);
        if (genre == Genre::SauteChoix) {
            // Inline, its tags never cut a word, even where its content is left out.
            if (!ouverts.empty() && ouverts.back().genre == Genre::Choix) {
                saut = 1;
                sautEnLigne = true;
                return;
            }
            genre = Genre::EnLigne;
        }
        if (genre == Genre::Saute) {
            saut = 1;
            sautEnLigne = false;
            attendre(Attente::Espace);
            return;
        }
        Ouvert o{genre, false};
        switch (genre) {
            case Genre::Corps:
                if (!schemaPret) preparerSchema();
                ++corps;
                attendre(Attente::Ligne);
                break;
            case Genre::Bloc: attendre(Attente::Ligne); break;
            case Genre::Separateur: attendre(Attente::Espace); break;
            case Genre::Coupure: {
                const char* coupe = attribut(atts, "break");
                if (!coupe || std::strcmp(coupe, "no") != 0) attendre(nom == "lb" ? Attente::Ligne : Attente::Espace);
                break;
            }
            default: break;
        }
        if (corps > 0) {
            if (const char* n = attribut(atts, "n")) {
                const long k = niveauDe(nom, atts);
                if (k >= 0) {
                    niveaux.push_back(NiveauOuvert{static_cast<std::size_t>(k), n});
                    o.niveau = true;
                    citationChangee = true;
                    if (schema.empty() && nom == "l") ++dansLigne;
                }
            }
        }
        ouverts.push_back(o);
    }

    void fin(const XML_Char* nomComplet) {
        if (saut > 0) {
            if (--saut == 0 && !sautEnLigne) attendre(Attente::Espace);
            return;
        }
        const Ouvert o = ouverts.back();
        ouverts.pop_back();
        switch (o.genre) {
            case Genre::Corps:
                --corps;
                attendre(Attente::Ligne);
                break;
            case Genre::Bloc: attendre(Attente::Ligne); break;
            case Genre::Separateur: attendre(Attente::Espace); break;
            default: break;
        }
        if (o.niveau) {
            niveaux.pop_back();
            citationChangee = true;
            if (schema.empty() && local(nomComplet) == "l") --dansLigne;
        }
    }

    // Runs a handler's work; what it throws stops the parser and is thrown again after.
    template <class F>
    void garde(F&& f) {
        if (erreur || !raison.empty()) return;
        try {
            f();
        } catch (...) {
            erreur = std::current_exception();
            XML_StopParser(parseur, XML_FALSE);
        }
    }
};

namespace {

using Etat = LecteurTei::Etat;

void XMLCALL surDebut(void* d, const XML_Char* nom, const XML_Char** atts) {
    auto* e = static_cast<Etat*>(d);
    e->garde([&] { e->debut(nom, atts); });
}

void XMLCALL surFin(void* d, const XML_Char* nom) {
    auto* e = static_cast<Etat*>(d);
    e->garde([&] { e->fin(nom); });
}

void XMLCALL surTexte(void* d, const XML_Char* s, int n) {
    auto* e = static_cast<Etat*>(d);
    // What entities expand to, counted wherever it goes: never more than the file gives, a
    // hundredfold, once past 8 MiB.
    e->caracteres += static_cast<std::uint64_t>(n);
    if (e->caracteres > kExpansionMinimale && e->caracteres > 100 * e->octets) return e->refuserExpansion();
    if (e->saut > 0 || e->corps == 0) return;
    e->garde([&] { e->texte(s, static_cast<std::size_t>(n)); });
}

// An entity whose declaration was not read (it would be in an external DTD): refused.
void XMLCALL surEntiteSautee(void* d, const XML_Char* nom, int parametre) {
    auto* e = static_cast<Etat*>(d);
    if (parametre || !e->raison.empty()) return;
    e->raison = std::string("entité inconnue « &") + nom + "; »";
    XML_StopParser(e->parseur, XML_FALSE);
}

#if !(XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4))
// An expat without its own bound on expansion (the browser build's): an entity whose value names
// another entity, the root of every exponential expansion, is refused.
void XMLCALL surDeclarationEntite(void* d, const XML_Char*, int, const XML_Char* valeur, int longueur, const XML_Char*,
                                  const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* e = static_cast<Etat*>(d);
    if (valeur && std::memchr(valeur, '&', static_cast<std::size_t>(longueur))) e->refuserExpansion();
}
#endif

// An external entity is never fetched: its reference yields nothing.
int XMLCALL surEntiteExterne(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_OK;
}

}  // namespace

void DecodeurTexteLu::decoder(std::string_view utf8, const std::vector<CitationLue>& citations) {
    std::size_t pos = 0;
    for (const CitationLue& c : citations) {
        decoderMorceau(utf8.substr(pos, c.octet - pos));
        pos = c.octet;
        if (citations_) citations_->ajouter(unites_, c.texte, c.profondeur);
    }
    decoderMorceau(utf8.substr(pos));
}

void DecodeurTexteLu::decoderMorceau(std::string_view utf8) {
    if (utf8.empty()) return;
    char16_t* u = sortie_.place(utf8.size());
    const ResultatUtf8 r =
        DecoderMorceauUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), u, false);
    sortie_.ajouter(r.ecrites);
    unites_ += r.ecrites;
}

LecteurTei::LecteurTei(const std::string& nom, SortieUnites& sortie, TableCitations* citations,
                       const PassageDemande* passage)
    : e_(std::make_unique<Etat>(nom, &sortie, nullptr, citations, passage)) {
    preparer();
}

LecteurTei::LecteurTei(const std::string& nom, SortieTexteLu& sortie, TableCitations* citations,
                       const PassageDemande* passage)
    : e_(std::make_unique<Etat>(nom, nullptr, &sortie, citations, passage)) {
    preparer();
}

// Both ways of handing the text over: the parser, its handlers and its bounds.
void LecteurTei::preparer() {
    TableCitations* citations = e_->citations;
    e_->parseur = XML_ParserCreateNS(nullptr, ' ');
    if (!e_->parseur) throw std::bad_alloc();
    XML_Parser p = e_->parseur;
    XML_SetUserData(p, e_.get());
    XML_SetElementHandler(p, surDebut, surFin);
    XML_SetCharacterDataHandler(p, surTexte);
    XML_SetSkippedEntityHandler(p, surEntiteSautee);
    XML_SetExternalEntityRefHandler(p, surEntiteExterne);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
#ifdef __EMSCRIPTEN__
    // The browser build's expat would salt its hashes from the clock: the browser's randomness.
    unsigned long sel = 0;
    if (getentropy(&sel, sizeof sel) == 0) XML_SetHashSalt(p, sel);
#endif
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    // Expansion past 100 times the input is refused once 1 MiB of it was made: a document of a
    // few lines that would expand to gigabytes is refused in milliseconds.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, 100.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, 1u << 20);
#else
    XML_SetEntityDeclHandler(p, surDeclarationEntite);
#endif
    if (citations) citations->vider();
}

LecteurTei::~LecteurTei() = default;

void LecteurTei::lire(const char* octets, std::size_t n, bool fin) {
    Etat& e = *e_;
    // expat takes an int: a large chunk goes in pieces.
    do {
        const std::size_t morceau = std::min<std::size_t>(n, std::size_t{1} << 30);
        const bool dernier = fin && morceau == n;
        e.octets += morceau;
        const XML_Status s = XML_Parse(e.parseur, octets, static_cast<int>(morceau), dernier);
        if (e.erreur) std::rethrow_exception(e.erreur);
        if (s != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(e.parseur);
            if (code == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
            const std::string raison = e.raison.empty() ? raisonExpat(code) : e.raison;
            LeverErreurFichier("Impossible de lire le fichier", e.nom,
                               "XML invalide, ligne " + std::to_string(XML_GetCurrentLineNumber(e.parseur)) +
                                   ", colonne " + std::to_string(XML_GetCurrentColumnNumber(e.parseur) + 1) + " : " +
                                   raison);
        }
        octets += morceau;
        n -= morceau;
    } while (n > 0);
    e.vider();
    if (fin && e.filtre) e.filtre->verifier(e.nom);
}

}  // namespace pelvaro
