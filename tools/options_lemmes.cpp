/*
 * Turns the lemma options into a lemma table and the outputs drawn from it. AjouterOptionsLemmes
 * registers the options on the CLI11 app. PreparerLemmes refuses lemma options that have no lemma
 * output and reads the user's lexicon, glossaries and groups. ChargerLemmes builds the lemmatiser
 * and the known words. ConstruireLemmes builds, sorts and masks the table once and caches it in
 * `construite`, which EcrireFiche and ExecuterLemmes read. The calls must come in that order:
 * ChargerLemmes does nothing unless PreparerLemmes set `aCharger`, and EcrireFiche dereferences
 * `construite` without building it.
 */
#include "options_lemmes.h"

#include <charconv>
#include <filesystem>
#include <memory>

#include "export/fiche.h"
#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "lecture_textes.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/table_lemmes.h"
#include "options_controle.h"

using namespace pelvaro;

namespace {

// A headword as the concordance writes its fields: no control reaches the terminal (the shipped
// lexicon's headwords and the user's are checked, but a file may have been changed since).
void ajouterEchappe(std::string& s, std::u16string_view texte) {
    // The escaped copy is made only when TexteAEchapper finds something to escape; otherwise the
    // headword is appended as UTF-8 directly.
    if (TexteAEchapper(texte))
        AjouterUtf8De(s, EchapperTexte(texte));
    else
        AjouterUtf8De(s, texte);
}

// Lines gathered before each write.
class Tampon {
public:
    // Keeps a reference to the output, so the SortieOctets must outlive the buffer.
    explicit Tampon(SortieOctets& sortie) : sortie_(sortie) {}
    // The destructor writes nothing: text still held is lost unless vider is called at the end.
    ~Tampon() = default;
    std::string& texte() { return texte_; }
    // Each line ends with '\n'. Once the text reaches 65536 bytes (1 << 16) it is written and
    // cleared, so a large table never sits whole in memory.
    void ligneFinie() {
        texte_ += '\n';
        if (texte_.size() >= (1 << 16)) vider();
    }
    void vider() {
        sortie_.ecrire(texte_);
        texte_.clear();
    }

private:
    SortieOctets& sortie_;
    std::string texte_;
};

// Writes a header, then one row per form. Row 0 of the form table is skipped. Lemma, status and
// entry are looked up by the form's number, not by its row, because the table has been sorted. The
// "premiere" column appears in both header and rows only when `apparitions` is non-null.
void afficherFormesLemmes(const TableVocabulaire& table, const TableLemmes& lemmes, SortieOctets& sortie,
                          const Apparitions* apparitions) {
    Tampon t(sortie);
    // `s` is the buffer's own string: appending to it fills the Tampon, and ligneFinie may flush
    // and clear it.
    std::string& s = t.texte();
    s = apparitions ? "forme\tnombre\tlemme\tstatut\tentree\tpremiere" : "forme\tnombre\tlemme\tstatut\tentree";
    t.ligneFinie();
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        const std::uint32_t numero = table.numero(ligne);
        AjouterUtf8De(s, table.forme(ligne));
        s += '\t';
        s += std::to_string(table.nbAttestations(ligne));
        s += '\t';
        ajouterEchappe(s, lemmes.lemmeDeForme(numero));
        s += '\t';
        s += TexteStatutUtf8(lemmes.statutDeForme(numero));
        s += '\t';
        ajouterEchappe(s, lemmes.entreeDeForme(numero));
        if (apparitions) {
            s += '\t';
            s += apparitions->premiere(numero);
        }
        t.ligneFinie();
    }
    t.vider();
}

// Unlike the form table, lemma rows start at 0. The optional header columns are added under the
// same conditions as the row fields, so the columns stay aligned.
void afficherLemmes(const TableVocabulaire& table, const TableLemmes& lemmes, const Glossaires* glossaires,
                    SortieOctets& sortie, const Apparitions* apparitions) {
    Tampon t(sortie);
    std::string& s = t.texte();
    s = "lemme\tnombre\tformes\tstatut\tliste\tregroupe";
    if (glossaires) s += "\tsens\tsource_sens";
    if (apparitions) s += "\tpremiere";
    t.ligneFinie();
    for (std::size_t ligne = 0; ligne < lemmes.nbLignes(); ++ligne) {
        ajouterEchappe(s, lemmes.lemme(ligne));
        s += '\t';
        s += std::to_string(lemmes.nbAttestations(ligne));
        s += '\t';
        const std::size_t nbFormes = lemmes.nbFormes(ligne);
        s += std::to_string(nbFormes);
        s += '\t';
        s += TexteStatutUtf8(lemmes.statut(ligne));
        s += '\t';
        // Forms are joined with ", ". For example, two forms λόγος and λόγον give "λόγος, λόγον".
        for (std::size_t i = 0; i < nbFormes; ++i) {  // as listeFormes joins them
            if (i > 0) s += ", ";
            AjouterUtf8De(s, lemmes.forme(ligne, i).forme);
        }
        s += '\t';
        ajouterEchappe(s, lemmes.regroupes(ligne));
        if (glossaires) {
            // The meaning is looked up with the lemma and the lemmas grouped under it. The meaning
            // field is always written, while the source column stays empty when nothing was found.
            const SensTrouve sens = glossaires->chercher(lemmes.lemme(ligne), lemmes.regroupes(ligne));
            s += '\t';
            ajouterEchappe(s, sens.sens);
            s += '\t';
            if (sens.trouve()) ajouterEchappe(s, sens.etiquette());
        }
        if (apparitions) {
            s += '\t';
            s += PremiereDuLemme(lemmes, ligne, table, *apparitions);
        }
        t.ligneFinie();
    }
    t.vider();
}

// The lines added to --statistiques, as "label TAB value".
void afficherChiffres(const TableLemmes& lemmes, bool masquage, SortieOctets& sortie) {
    // The lemma and unknown-form counts are always written; the masking figures only when
    // `masquage` is set.
    std::string texte = "Lemmes\t" + std::to_string(lemmes.nbLemmes()) + "\nFormes inconnues\t" +
                        std::to_string(lemmes.nbInconnus()) + '\n';
    if (masquage) {
        char pourcent[32];
        // The percentage has two decimals: a coverage of 0.8734 gives "87.34". to_chars writes no
        // terminator, so the string is cut at `fin.ptr`.
        const auto fin = std::to_chars(pourcent, pourcent + sizeof pourcent, 100.0 * lemmes.couverture(),
                                       std::chars_format::fixed, 2);
        // The remaining occurrences are the total minus the masked attestations: 1000 − 300 gives
        // 700.
        texte += "Lemmes masqués\t" + std::to_string(lemmes.nbLignesMasquees()) +
                 "\nOccurrences couvertes par les lemmes restants\t" +
                 std::to_string(lemmes.nbOccurrences() - lemmes.attestationsMasquees()) +
                 "\nOccurrences couvertes par les lemmes restants (%)\t" + std::string(pourcent, fin.ptr) + '\n';
    }
    sortie.ecrire(texte);
}

// A lexicon copied elsewhere without the files beside it loses the guesses and the groups: the
// user is told, rather than seeing forms turn `inconnu`.
void avertirCompagnons(const Lexique& lexique, bool regroupement) {
    // The warnings name the default lexicon path beside the running program.
    const std::string chemin = CheminLexiqueParDefaut(DossierProgrammeCourant());
    std::vector<std::string> avertissements;
    if (!lexique.devineur())
        avertissements.push_back(MessageAvertissement(
            chemin,
            "pas de devineur.bin à côté de ce lexique : aucun lemme n'est deviné, les formes qu'il ignore "
            "restent inconnues"));
    // The missing-groups warning appears only when grouping is wanted, that is, without
    // --sans-regroupement.
    if (regroupement && !lexique.regroupements())
        avertissements.push_back(MessageAvertissement(
            chemin, "pas de regroupements.tsv à côté de ce lexique : les lemmes apparentés ne sont pas regroupés"));
    AfficherAvertissements(avertissements);
}

}  // namespace

// True when a lemma output replaces the list, or with --statistiques when any lemma table option
// was given. "--statistiques --lexique p.tsv" gives true; "--statistiques" alone gives false, so
// no lexicon is loaded.
bool OptionsLemmes::demandees(bool statistiques) const {
    return remplacentLaListe() || (statistiques && (!lexique.empty() || !connus.empty() || masquerDonne ||
                                                    sansRegroupement || !regroupements.empty() || !connusBase.empty()));
}

void AjouterOptionsLemmes(CLI::App& app, OptionsLemmes& o) {
    // CLI11's get_option throws if no option of that name exists, so --concordance, --statistiques
    // and --classeur must be added before this call.
    CLI::Option* concordance = app.get_option("--concordance");
    // Its lines would go beside a list printed in their place, or beside a workbook that has
    // the lemmas (--lemmes) in its own sheets.
    CLI::Option* fl = app.add_flag("--formes-lemmes", o.formesLemmes,
                                   "Écrit chaque forme avec son lemme, son statut (sûr, ambigu, deviné, inconnu, "
                                   "personnel) et son entrée avant regroupement sur la sortie standard, en UTF-8 "
                                   "avec tabulations")
                          ->excludes(concordance)
                          ->excludes(app.get_option("--statistiques"))
                          ->excludes(app.get_option("--classeur"));
    app.add_flag("--lemmes", o.lemmes,
                 "Écrit la liste des lemmes (mots du dictionnaire) : lemme, nombre d'attestations, nombre de "
                 "formes, statut, formes, lemmes regroupés ; avec --classeur, dans sa feuille « Lemmes » (avec "
                 "--statistiques, seulement ainsi)")
        ->excludes(concordance)
        ->excludes(fl);
    app.add_option("--enregistrer-lemmes", o.enregistrer,
                   "Écrit la liste des lemmes (UTF-16, tabulations) dans ce fichier")
        ->type_name("FICHIER")
        ->check(CheminNonVide())
        ->excludes(concordance);
    app.add_option("--lexique", o.lexique,
                   "Lexique personnel (lignes « forme<TAB>lemme », UTF-8 ou UTF-16) qui l'emporte sur le lexique "
                   "fourni")
        ->type_name("FICHIER")
        ->check(CheminNonVide())
        ->excludes(concordance);
    app.add_option("--connus", o.connus,
                   "Mots connus (un lemme ou une forme par ligne), laissés hors de la liste des lemmes")
        ->type_name("FICHIER")
        ->check(CheminNonVide())
        ->excludes(concordance);
    // The `each` callback records that the option was given. "--masquer-frequents 0" therefore
    // passes PreparerLemmes and shows the masking figures, while ChargerLemmes adds no frequent
    // words for 0.
    app.add_option("--masquer-frequents", o.masquerFrequents,
                   "Laisse hors de la liste des lemmes les N lemmes les plus fréquents du grec ancien")
        ->type_name("N")
        ->check(EntierDecimal(0, 1000000))
        ->excludes(concordance)
        ->each([&o](const std::string&) { o.masquerDonne = true; });
    CLI::Option* sans = app.add_flag("--sans-regroupement", o.sansRegroupement,
                                     "Ne regroupe pas les lemmes apparentés (εἶπον sous λέγω, ἄριστος sous ἀγαθός…)")
                            ->excludes(concordance);
    app.add_option("--regroupements", o.regroupements,
                   "Regroupements ajoutés à ceux fournis (lignes « entree<TAB>regroupee_sous<TAB>type », UTF-8 ou "
                   "UTF-16)")
        ->type_name("FICHIER")
        ->check(CheminNonVide())
        ->excludes(concordance)
        ->excludes(sans);
    app.add_flag("--sens", o.sens,
                 "Ajoute à --lemmes (et à --nouveaux-par), --enregistrer-lemmes et à la feuille « Lemmes » du classeur "
                 "le sens de chaque lemme et sa source (sens, source_sens)")
        ->excludes(concordance);
    // With extra arguments refused, each --glossaire takes exactly one path. "--glossaire a
    // --glossaire b" gives two entries, in that order.
    app.add_option("--glossaire", o.glossaires,
                   "Glossaire (lignes « lemme<TAB>sens », UTF-8 ou UTF-16) ; répétable, le premier donné l'emporte, "
                   "puis les sens anglais fournis (dcc, puis dodson)")
        ->type_name("FICHIER")
        ->check(CheminNonVide())
        ->allow_extra_args(false)
        ->excludes(concordance);
    // "tout" is accepted as written. Anything else goes through EntierDecimal, whose empty return
    // means the value is valid.
    app.add_option("--connus-base", o.connusBase,
                   "Laisse hors de la liste des lemmes les N premiers mots du vocabulaire de base (dcc, par rang ; "
                   "tout : les 524)")
        ->type_name("N|tout")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string { return v == "tout" ? "" : EntierDecimal(0, 1000000)(v); }, "N|tout"))
        ->excludes(concordance);
    app.add_option("--fiche", o.fiche,
                   "Écrit la fiche de vocabulaire (lemme, nombre, sens, source) des lemmes de la liste, en une page "
                   "HTML à imprimer (A4)")
        ->type_name("FICHIER.html")
        ->check(CheminNonVide())
        ->excludes(concordance);
}

// The checks run in order, and the first that fails is thrown as a ParseError with RequiresError.
// --sens and --glossaire have their own condition: only --lemmes, --enregistrer-lemmes or --fiche
// allow them, not --formes-lemmes or --statistiques.
void PreparerLemmes(OptionsLemmes& o, bool statistiques) {
    if (!o.demandees(statistiques) && (!o.lexique.empty() || !o.connus.empty() || o.masquerDonne))
        throw CLI::ParseError(
                              "--lexique, --connus et --masquer-frequents accompagnent --lemmes, --formes-lemmes, "
                              "--enregistrer-lemmes ou --statistiques.",
                              CLI::ExitCodes::RequiresError);
    if (!o.demandees(statistiques) && (o.sansRegroupement || !o.regroupements.empty()))
        throw CLI::ParseError(
                              "--sans-regroupement et --regroupements accompagnent --lemmes, --formes-lemmes, "
                              "--enregistrer-lemmes ou --statistiques.",
                              CLI::ExitCodes::RequiresError);
    if (!o.demandees(statistiques) && !o.connusBase.empty())
        throw CLI::ParseError(
            "--connus-base accompagne --lemmes, --formes-lemmes, --enregistrer-lemmes, --fiche ou "
            "--statistiques.",
            CLI::ExitCodes::RequiresError);
    if (!o.lemmes && o.enregistrer.empty() && o.fiche.empty() && (o.sens || !o.glossaires.empty()))
        throw CLI::ParseError("--sens et --glossaire accompagnent --lemmes, --enregistrer-lemmes ou --fiche.",
                              CLI::ExitCodes::RequiresError);
    // Once the options pass, nothing is read unless a lemma output is wanted.
    if (!o.demandees(statistiques)) return;
    if (!o.lexique.empty()) o.personnel = LexiquePersonnel::Lire(o.lexique);
    for (const std::string& g : o.glossaires)
        o.glossairesLus.push_back(std::make_shared<const Glossaire>(Glossaire::Lire(g)));
    // The user's groups alone (their own lines and chains), before any text is read.
    if (!o.regroupements.empty()) Regroupements::Lire(o.regroupements);
    // This is the only place `aCharger` is set; ChargerLemmes checks it first.
    o.aCharger = true;
}

// Options that were not given appear with an empty path. Glossaries follow, one entry per path, in
// the order they were given.
std::vector<std::pair<std::string, std::string>> TablesLues(const OptionsLemmes& o) {
    std::vector<std::pair<std::string, std::string>> tables = {
        {"--lexique", o.lexique}, {"--connus", o.connus}, {"--regroupements", o.regroupements}};
    for (const std::string& g : o.glossaires) tables.emplace_back("--glossaire", g);
    return tables;
}

void ChargerLemmes(OptionsLemmes& o) {
    // A second call returns at once, which matters because `personnel` has already been moved into
    // the first lemmatiser.
    if (!o.aCharger || o.lemmatiseur) return;
    auto lemmatiseur = std::make_unique<Lemmatiseur>(LexiquePartage(CheminLexiqueParDefaut(DossierProgrammeCourant())),
                                                     std::move(o.personnel));
    avertirCompagnons(*lemmatiseur->lexique(), !o.sansRegroupement);
    lemmatiseur->definirRegroupement(!o.sansRegroupement);
    // Checked again with the shipped groups (chains across both tables).
    if (!o.regroupements.empty()) lemmatiseur->ajouterRegroupements(o.regroupements);
    if (!o.connus.empty()) o.motsConnus.lireFichier(o.connus, *lemmatiseur);
    // A count of 0 adds no frequent words.
    if (o.masquerFrequents > 0) o.motsConnus.ajouterFrequents(*lemmatiseur->lexique(), o.masquerFrequents);
    const std::string cheminLexique = CheminLexiqueParDefaut(DossierProgrammeCourant());
    if (!o.connusBase.empty()) {
        const auto base = VocabulaireDeBase(cheminLexique);
        if (!base)
            throw ErreurFichier(cheminLexique,
                                "Vocabulaire de base introuvable : pas de dcc-noyau.tsv à côté du "
                                "lexique « " +
                                    cheminLexique + " ».");
        // "tout" takes the whole base order. Otherwise the validator has already ensured decimal
        // digits up to 1000000. The loop stops at the shorter of the two: "--connus-base 1000"
        // against 524 entries adds 524.
        const std::size_t n = o.connusBase == "tout" ? base->ordre().size() : std::stoul(o.connusBase);
        for (std::size_t i = 0; i < n && i < base->ordre().size(); ++i) o.motsConnus.ajouter(base->ordre()[i]);
    }
    // `glossairesLus` and `glossaires` share indices, since PreparerLemmes pushed one glossary per
    // path in order. The source is labelled by the file name without its folder, and the given
    // glossaries come before the shipped ones.
    for (std::size_t i = 0; i < o.glossairesLus.size(); ++i)
        o.sources.ajouter(Utf16De(std::filesystem::path(o.glossaires[i]).filename().string()), u"", o.glossairesLus[i]);
    // The shipped glossaries are added only when meanings are shown (--sens) or a vocabulary sheet
    // is written.
    if (o.sens || !o.fiche.empty())
        for (GlossaireFourni& f : GlossairesFournis(cheminLexique))
            o.sources.ajouter(f.source, std::u16string(LangueGlossairesFournis), f.glossaire);
    // The lemmatiser is stored only after every step above has succeeded.
    o.lemmatiseur = std::move(lemmatiseur);
}

const TableLemmes& ConstruireLemmes(const TableVocabulaire& table, OptionsLemmes& o) {
    // Later calls return the cached table, whatever `table` is passed.
    if (o.construite) return *o.construite;
    ChargerLemmes(o);
    TableLemmes lemmes = ConstruireTableLemmes(table, *o.lemmatiseur);
    lemmes.trier(table.ordreTri());
    // Known words are masked after sorting, on the sorted table.
    lemmes.masquer(o.motsConnus);
    o.construite = std::make_shared<const TableLemmes>(std::move(lemmes));
    return *o.construite;
}

void EcrireFiche(const OptionsLemmes& o, std::u16string_view reference, SortieOctets& sortie) {
    // Dereferences `construite`, so ConstruireLemmes must already have run.
    FicheVocabulaire fiche = FicheDeLemmes(*o.construite, &o.sources, reference);
    // With a running vocabulary, the lines are rebuilt: one per reading entry, copied from the
    // sheet line at `e.ligne` and given its unit's name as section. CompterFiche then recounts the
    // replaced lines.
    if (o.lecture && o.releve) {
        // The running vocabulary: a heading per unit, its new headwords in reading order.
        std::vector<LigneFiche> parUnite;
        parUnite.reserve(o.lecture->size());
        for (const EntreeLecture& e : *o.lecture) {
            LigneFiche l = fiche.lignes[e.ligne];
            l.section = Utf16De(o.releve->unites()[e.unite]);
            parUnite.push_back(std::move(l));
        }
        fiche.lignes = std::move(parUnite);
        CompterFiche(fiche);
    }
    EcrireFicheHtml(fiche, sortie);
}

// Only one output is printed, chosen in this order: statistics, forms with lemmas, the running
// vocabulary (when `lecture` and `releve` are set), then the lemma list. --enregistrer-lemmes and
// --fiche are not written here.
void ExecuterLemmes(const TableVocabulaire& table, OptionsLemmes& o, bool statistiques, SortieOctets& sortie) {
    if (!o.demandees(statistiques)) return;
    const TableLemmes& lemmes = ConstruireLemmes(table, o);
    if (statistiques) {
        // The masking figures follow --connus or --masquer-frequents; --connus-base alone does not
        // add them.
        afficherChiffres(lemmes, !o.connus.empty() || o.masquerDonne, sortie);
    } else if (o.formesLemmes) {
        afficherFormesLemmes(table, lemmes, sortie, o.apparitions);
    } else if (o.lemmes && o.lecture && o.releve) {
        EcrireVocabulaireLecture(*o.lecture, lemmes, table, *o.releve, sortie, o.glossairesDesListes());
    } else if (o.lemmes) {
        afficherLemmes(table, lemmes, o.glossairesDesListes(), sortie, o.apparitions);
    }
}
