/*
 * Adapts CLI11 to pelvaro's French command line with a help formatter, three validators and a
 * translation of parse errors into short French sentences. Each validator returns an empty string
 * to accept a value and a French message to refuse it. MessageErreurOptions splits CLI11's reports
 * at the first ": " to recover the option and that text. OptionRepetee separately finds a
 * single-value option given more than once.
 */
#include "options_controle.h"

#include <typeinfo>
#include <utility>

namespace pelvaro {
namespace {

std::string guillemets(const std::string& s) { return "« " + s + " »"; }

// CLI11 reports as "--option: text"; the option is what comes before the first ": ".
std::pair<std::string, std::string> optionEtTexte(const std::string& quoi) {
    // "--mots: la valeur « x »" splits into "--mots" and the text after it. A report with no ": "
    // gives an empty option and the whole text.
    const auto deuxPoints = quoi.find(": ");
    if (deuxPoints == std::string::npos) return {"", quoi};
    return {quoi.substr(0, deuxPoints), quoi.substr(deuxPoints + 2)};
}

// The first and the last word of "A requires B" or "A excludes B".
std::pair<std::string, std::string> deuxOptions(const std::string& quoi) {
    // "--a requires --b" gives "--a" and "--b". A report with no space gives itself and an empty
    // second name.
    const auto premier = quoi.find(' ');
    const auto dernier = quoi.rfind(' ');
    if (premier == std::string::npos) return {quoi, ""};
    return {quoi.substr(0, premier), quoi.substr(dernier + 1)};
}

class Formateur : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override {
        // An option that takes no value shows nothing after its name.
        if (option->get_type_size() == 0) return "";
        std::string s;
        if (option->nonpositional()) {  // a positional is named by its type already
            const std::string type = option->get_type_name();
            // Only the part of the type name before any ':' is shown.
            s = " " + type.substr(0, type.find(':'));
        }
        if (option->get_required()) s += " " + get_label("REQUIRED");
        return s;
    }
    std::string make_option_desc(const CLI::Option* option) const override {
        std::string d = option->get_description();
        // Options the description names already are not listed again.
        auto liste = [&](const char* libelle, const auto& options) {
            std::string noms;
            for (const CLI::Option* o : options) {
                const std::string nom = o->get_name();
                // The test is a plain substring search, so a name that appears inside a longer
                // word of the description is hidden as well.
                if (d.find(nom) != std::string::npos) continue;
                noms += (noms.empty() ? "" : ", ") + nom;
            }
            if (!noms.empty()) d += std::string("\n") + libelle + " : " + noms;
        };
        liste("Demande", option->get_needs());
        liste("Exclut", option->get_excludes());
        return d;
    }
    // French puts a space before the colon of "Utilisation :", "Options :".
    std::string make_usage(const CLI::App* app, std::string nom) const override {
        std::string u = CLI::Formatter::make_usage(app, std::move(nom));
        // Only the first colon gets the space.
        if (const std::size_t p = u.find(':'); p != std::string::npos) u.insert(p, " ");
        return u;
    }
    std::string make_group(std::string groupe, bool positionnels,
                           std::vector<const CLI::Option*> options) const override {
        // The trailing space on the group name puts the space before the colon that follows it,
        // giving "Options :".
        return CLI::Formatter::make_group(groupe + " ", positionnels, std::move(options));
    }
};

}  // namespace

std::shared_ptr<CLI::Formatter> FormateurAide() {
    return std::make_shared<Formateur>();
}

CLI::Validator EntierDecimal(std::size_t min, std::size_t max) {
    return CLI::Validator(
        [min, max](std::string& valeur) -> std::string {
            // Anything other than digits is refused, except a minus sign followed only by digits,
            // which goes on to the out-of-range message. So "-3" is reported out of bounds, while
            // "3a" and "" are reported as not a number.
            if (valeur.empty() || valeur.find_first_not_of("0123456789") != std::string::npos) {
                const bool negatif = valeur.size() > 1 && valeur[0] == '-' &&
                                     valeur.find_first_not_of("0123456789", 1) == std::string::npos;
                if (!negatif) return "la valeur " + guillemets(valeur) + " n'est pas un nombre entier écrit en chiffres";
            } else if (valeur.size() <= 18) {
                const std::size_t n = std::stoull(valeur);
                if (n >= min && n <= max) return "";
            }
            return "la valeur " + guillemets(valeur) + " est hors limites (de " + std::to_string(min) + " à " +
                   std::to_string(max) + ")";
        },
        "N");
}

CLI::Validator ParmiLesChoix(std::vector<std::string> choix) {
    return CLI::Validator(
        [choix](std::string& valeur) -> std::string {
            std::string liste;
            for (const auto& c : choix) {
                // A value matches only if it is identical, case included. The refusal lists the
                // choices in the order given.
                if (c == valeur) return "";
                liste += (liste.empty() ? "" : ", ") + c;
            }
            return "la valeur " + guillemets(valeur) + " n'est pas reconnue (choix : " + liste + ")";
        },
        "");
}

CLI::Validator CheminNonVide() {
    return CLI::Validator([](std::string& valeur) -> std::string { return valeur.empty() ? "le chemin est vide" : ""; },
                          "");
}

std::string MessageErreurOptions(const CLI::ParseError& e, const CLI::App& app) {
    const std::string quoi = e.what();
    // Every RequiredError is reported as missing files, whatever was required.
    if (dynamic_cast<const CLI::RequiredError*>(&e)) return "indiquez au moins un FICHIER à lire.";
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::vector<std::string> restes = app.remaining();
        // The first argument left unparsed is quoted, and a leading '-' marks it as an unknown
        // option.
        const std::string premier = restes.empty() ? quoi : restes.front();
        if (!premier.empty() && premier[0] == '-') return "option inconnue : " + guillemets(premier) + ".";
        return "argument inattendu : " + guillemets(premier) + ".";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e)) {
        // Our validators speak French already.
        const auto [option, texte] = optionEtTexte(quoi);
        return option + " : " + texte + ".";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        const auto [option, texte] = optionEtTexte(quoi);
        return "valeur refusée pour " + (option.empty() ? std::string("une option") : option) + ".";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const auto [option, texte] = optionEtTexte(quoi);
        // CLI11's text is searched for "at most" in both capitalisations. Any other mismatch is
        // reported as a missing value.
        if (texte.find("At Most") != std::string::npos || texte.find("at most") != std::string::npos)
            return "l'option " + option + " est donnée plusieurs fois.";
        return "l'option " + option + " demande une valeur.";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e)) {
        const auto [a, b] = deuxOptions(quoi);
        return a + " ne s'emploie qu'avec " + b + ".";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        const auto [a, b] = deuxOptions(quoi);
        return a + " et " + b + " ne s'emploient pas ensemble.";
    }
    // Our own checks throw a plain ParseError with a French message.
    if (typeid(e) == typeid(CLI::ParseError)) return quoi;
    return "ligne de commande refusée.";
}

std::string OptionRepetee(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        // A repeatable option takes one value each time (--glossaire).
        if (option->get_positional() || option->count() <= 1 || option->get_items_expected_max() > 1) continue;
        return "l'option " + option->get_name() + " est donnée plusieurs fois.";
    }
    return "";
}

}  // namespace pelvaro
