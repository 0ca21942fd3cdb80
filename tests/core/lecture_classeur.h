// Reads a workbook (.xlsx) back as a spreadsheet would: the parts inside the zip file, and the
// cells of a sheet with their type and text.
#pragma once

#include <minizip/unzip.h>

#include <map>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>

struct Cellule {
    bool nombre = false;  // a number (<v>), else an inline string
    std::string texte;    // as written, entities decoded
    std::string style;    // the s attribute: its format
    bool operator==(const Cellule&) const = default;
};

inline void PrintTo(const Cellule& c, std::ostream* os) {
    *os << (c.nombre ? "nombre " : "texte ") << '"' << c.texte << "\" (style " << c.style << ")";
}

// Every part of the zip file at `chemin`, by name.
inline std::map<std::string, std::string> partiesDuClasseur(const std::string& chemin) {
    std::map<std::string, std::string> parties;
    unzFile zip = unzOpen(chemin.c_str());
    if (!zip) throw std::runtime_error("not a zip file: " + chemin);
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char nom[512];
        unz_file_info info{};
        unzGetCurrentFileInfo(zip, &info, nom, sizeof nom, nullptr, 0, nullptr, 0);
        std::string contenu(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zip) != UNZ_OK) throw std::runtime_error(std::string("cannot open ") + nom);
        const int lus = unzReadCurrentFile(zip, contenu.data(), static_cast<unsigned>(contenu.size()));
        const int fin = unzCloseCurrentFile(zip);  // checks the CRC
        if (lus != static_cast<int>(contenu.size()) || fin != UNZ_OK)
            throw std::runtime_error(std::string("damaged part ") + nom);
        parties[nom] = contenu;
    }
    unzClose(zip);
    return parties;
}

inline std::string decoderEntites(std::string s) {
    static const std::pair<const char*, const char*> entites[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entite, car] : entites)
        for (std::size_t p; (p = s.find(entite)) != std::string::npos;) s.replace(p, std::string(entite).size(), car);
    return s;
}

inline std::string attribut(const std::string& balise, const std::string& nom) {
    const std::string cle = " " + nom + "=\"";
    const auto p = balise.find(cle);
    if (p == std::string::npos) return "";
    const auto debut = p + cle.size();
    return balise.substr(debut, balise.find('"', debut) - debut);
}

// The cells of a sheet's XML by reference ("A1"), as libxlsxwriter writes them: inline strings
// or numbers.
inline std::map<std::string, Cellule> cellules(const std::string& xml) {
    std::map<std::string, Cellule> c;
    for (std::size_t p = 0; (p = xml.find("<c r=\"", p)) != std::string::npos;) {
        const auto finBalise = xml.find('>', p);
        const std::string balise = xml.substr(p, finBalise - p);
        if (xml[finBalise - 1] == '/') {  // a blank cell: an empty text with its format
            c[attribut(balise, "r")] = {false, "", attribut(balise, "s")};
            p = finBalise;
            continue;
        }
        const auto fin = xml.find("</c>", finBalise);
        const std::string corps = xml.substr(finBalise + 1, fin - finBalise - 1);
        Cellule cellule;
        cellule.style = attribut(balise, "s");
        cellule.nombre = attribut(balise, "t").empty();
        const std::string ouvrante = cellule.nombre ? "<v>" : "<t";
        const auto debut = corps.find('>', corps.find(ouvrante)) + 1;
        cellule.texte = decoderEntites(corps.substr(debut, corps.find('<', debut) - debut));
        c[attribut(balise + " ", "r")] = cellule;
        p = fin;
    }
    return c;
}

// The text of the first element <nom ...> of `xml` (its opening tag, attributes included).
inline std::string balise(const std::string& xml, const std::string& nom) {
    const auto p = xml.find("<" + nom);
    if (p == std::string::npos) return "";
    return xml.substr(p, xml.find('>', p) - p + 1);
}

// The <font> element of cell format `style` in styles.xml, to check bold and the font's name.
inline std::string policeDuStyle(const std::string& styles, const std::string& style) {
    std::size_t p = styles.find("<cellXfs");
    for (int k = std::stoi(style.empty() ? "0" : style); k >= 0; --k) p = styles.find("<xf ", p + 1);
    const int police = std::stoi(attribut(balise(styles.substr(p), "xf"), "fontId"));
    std::size_t q = styles.find("<fonts");
    for (int k = police; k >= 0; --k) q = styles.find("<font>", q + 1);
    return styles.substr(q, styles.find("</font>", q) - q);
}
