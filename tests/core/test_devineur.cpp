// The guesser (headwords for forms the lexicon lacks) and the grouping of related headwords.
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/occurrences.h"
#include "analysis/table_vocabulaire.h"
#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "lexique/devineur.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/regroupement.h"
#include "lexique/table_lemmes.h"

using namespace pelvaro;

namespace {

// Each rule is seen for the number of forms its test needs:
//   -ου → -ος  3 forms, written -υ → -σ on bare keys (λόγου, νόμου, ἵππου): on bare and on accent-kept keys
//   -σα → -ω   2 forms (θύσα, λύσα): only without augment does ἔπαυσα find παύω
//   -α → -ον and -α → -η  2 forms each: a tie, the commoner headword wins
// δῆμος is a headword whose forms the lexicon lacks; Δῆμος shares its bare key, rarer.
const std::vector<LigneSource> kLignes = {
    {u"λόγου", u"λόγος", 5, 0},  {u"νόμου", u"νόμος", 3, 0},  {u"ἵππου", u"ἵππος", 2, 0},
    {u"θύσα", u"θύω", 1, 0},     {u"λύσα", u"λύω", 1, 0},     {u"δῶρα", u"δῶρον", 1, 0},
    {u"ἔργα", u"ἔργον", 1, 0},   {u"μάχα", u"μάχη", 1, 0},    {u"τύχα", u"τύχη", 1, 0},
    {u"δῆμος", u"δῆμος", 40, 0}, {u"Δῆμος", u"Δῆμος", 1, 0},  {u"παύω", u"παύω", 4, 0},
    {u"καταπαύω", u"καταπαύω", 1, 0}, {u"συμπαύω", u"συμπαύω", 1, 0},
    {u"πλοῖον", u"πλοῖον", 9, 0}, {u"πλοίη", u"πλοίη", 2, 0},
    {u"εἶπε", u"εἶπον", 5, 0},   {u"λέγει", u"λέγω", 10, 0},  {u"ἐρεῖ", u"ἐρῶ", 3, 0},
    {u"τέως", u"τέως", 1, 0},
};

std::shared_ptr<const Lexique> lexiqueAvecDevineur(bool regroupements = true) {
    auto lexique = std::make_shared<Lexique>(Lexique::Construire(kLignes));
    lexique->definirDevineur(std::make_shared<const Devineur>(Devineur::Construire(kLignes)));
    if (regroupements)
        lexique->definirRegroupements(std::make_shared<const Regroupements>(
            Regroupements::DepuisTexte(u"entree\tregroupee_sous\ttype\nεἶπον\tλέγω\ttemps supplétif\nἐρῶ\tλέγω\t\n", "r.tsv")));
    return lexique;
}

// A form, the guess expected for it, and a part of the rule's text (the tooltip's).
struct CasDevinette {
    std::u16string forme, lemme;
    EtapeDevinette etape;
    std::u16string regle;
};

void verifierDevinettes(const Devineur& dev, const Lexique& lexique, const std::vector<CasDevinette>& cas) {
    for (const CasDevinette& c : cas) {
        const Devinette d = dev.deviner(c.forme, lexique);
        EXPECT_EQ(d.lemme, c.lemme) << Utf8De(c.forme) << " : " << Utf8De(d.lemme);
        EXPECT_EQ(d.etape, c.etape) << Utf8De(c.forme);
        EXPECT_NE(d.regle.find(c.regle), std::u16string::npos) << Utf8De(c.forme) << " : " << Utf8De(d.regle);
    }
}

}  // namespace

TEST(Devineur, EachStepOnASmallLexicon) {
    const auto lexique = lexiqueAvecDevineur();
    const Devineur& dev = *lexique->devineur();
    const std::vector<CasDevinette> cas = {
        // An ending rule; accents and breathing from the commonest headword of the bare key.
        {u"δήμου", u"δῆμος", EtapeDevinette::Terminaison, u"terminaison -υ → -σ (3 formes)"},
        {u"δημου", u"δῆμος", EtapeDevinette::Terminaison, u"-υ → -σ"},
        // Capitalised when the form is.
        {u"Δήμου", u"Δῆμος", EtapeDevinette::Terminaison, u"-υ → -σ"},
        // The augment dropped at the start, then after a preverb whose vowel comes back.
        {u"ἔπαυσα", u"παύω", EtapeDevinette::Augment, u"sans augment (παυσα), terminaison -σα → -ω (2 formes)"},
        {u"κατέπαυσα", u"καταπαύω", EtapeDevinette::Augment, u"sans augment (καταπαυσα)"},
        {u"συνέπαυσα", u"συμπαύω", EtapeDevinette::Augment, u"sans augment (συμπαυσα)"},
        // Two rules seen for as many forms: the commoner headword wins.
        {u"πλοῖα", u"πλοῖον", EtapeDevinette::Terminaison, u"-α → -ον"},
        // No rule builds a known headword: the accent-kept rule builds a new one.
        {u"Ξανθίππου", u"Ξανθίππος", EtapeDevinette::DernierRecours, u"dernier recours, terminaison -υ → -ς (3 formes)"},
        {u"ἀρχιλόγου", u"ἀρχιλόγος", EtapeDevinette::DernierRecours, u"dernier recours"},
        // Nothing applies.
        {u"ψψψ", u"", EtapeDevinette::Aucune, u""},
        {u"abc", u"", EtapeDevinette::Aucune, u""},
    };
    verifierDevinettes(dev, *lexique, cas);
}

TEST(Devineur, ShortFormsCapitalsAndTheLastResortsAugment) {
    std::vector<LigneSource> lignes = kLignes;
    const std::vector<LigneSource> ajouts = {
        // A headword in capitals (an abbreviation) that -ου → -ος would reach from καλου.
        {u"ΚΑΛΟΣ", u"ΚΑΛΟΣ", 5, 0},
        // -ιοντι → -ερχομαι on bare keys; παρεισέρχομαι known in lower case only.
        {u"εἰσιόντι", u"εἰσέρχομαι", 1, 0},
        {u"ἐξιόντι", u"ἐξέρχομαι", 1, 0},
        {u"παρεισέρχεται", u"παρεισέρχομαι", 1, 0},
        // Augmented aorists: the last resort learns -υσεν → -ύω on forms without augment.
        {u"ἔλυσεν", u"λύω", 1, 0},
        {u"ἔθυσεν", u"θύω", 1, 0},
        {u"ἔπαυσεν", u"παύω", 1, 0},
        // Fragments would find -ι → -ιον (3 forms) and ἀτίον, ἶον.
        {u"ἱμάτι", u"ἱμάτιον", 1, 0},
        {u"βιβλί", u"βιβλίον", 1, 0},
        {u"παιδί", u"παιδίον", 1, 0},
        {u"ἀτίον", u"ἀτίον", 1, 0},
        {u"ἶον", u"ἶον", 1, 0},
        {u"ἵον", u"ἵον", 1, 0},
    };
    lignes.insert(lignes.end(), ajouts.begin(), ajouts.end());
    const Lexique lexique = Lexique::Construire(lignes);
    const Devineur dev = Devineur::Construire(lignes, &lexique);
    const std::vector<CasDevinette> cas = {
        // Pieces of words cut at a line end are too short to carry an ending.
        {u"ἀτί", u"", EtapeDevinette::Aucune, u""},
        {u"ἶ", u"", EtapeDevinette::Aucune, u""},
        {u"ἵ", u"", EtapeDevinette::Aucune, u""},
        // A headword in capitals is no guess; the last resort builds one in lower case.
        {u"καλου", u"καλος", EtapeDevinette::DernierRecours, u"-υ → -ς"},
        // A capitalised form: the lexicon's lower-case headword, not capitalised; a name the
        // lexicon has stays one.
        {u"Παρεισιόντι", u"παρεισέρχομαι", EtapeDevinette::Terminaison, u"-ιοντι → -ερχομαι"},
        {u"Δήμου", u"Δῆμος", EtapeDevinette::Terminaison, u"-υ → -σ"},
        // The last resort drops the augment, after a preverb too; the headword keeps the
        // rule's accent alone.
        {u"διεβράβευσεν", u"διαβραβεύω", EtapeDevinette::DernierRecours,
         u"sans augment (διαβράβευσεν), terminaison -υσεν → -ύω (3 formes)"},
        {u"ἐκόλευσεν", u"κολεύω", EtapeDevinette::DernierRecours, u"sans augment (κόλευσεν)"},
        // No augment: no rule learnt on forms without one (here the form as its own headword).
        {u"βραβευσεν", u"βραβευσεν", EtapeDevinette::DernierRecours, u"dernier recours, terminaison"},
    };
    verifierDevinettes(dev, lexique, cas);
}

// The forms against the tables the build learnt from data/.
TEST(DevineurLivre, FragmentsCapitalsAndAugments) {
    const std::string chemin = CheminLexiqueParDefaut(PELVARO_BIN_DIR);
    ASSERT_TRUE(std::filesystem::exists(chemin)) << chemin;
    const Lemmatiseur lem(LexiquePartage(chemin));
    for (const std::u16string forme : {u"ἀτί", u"ἑκά", u"δᾴ", u"ἶ", u"ἵ", u"ἕρ", u"ἐχ", u"ἄλ"}) {
        const Lemmatisation l = lem.lemmatiser(forme);
        EXPECT_EQ(l.statut, StatutLemme::Inconnu) << Utf8De(forme) << " : " << Utf8De(l.lemme);
    }
    struct Cas {
        std::u16string forme, debut;  // the guess begins with `debut`
    };
    const Cas cas[] = {
        {u"Παρεισιόντι", u"παρεισέρχομαι"},
        {u"διεβράβευσεν", u"διαβραβ"},
        {u"κατεθάρρησεν", u"καταθαρ"},
    };
    for (const Cas& c : cas) {
        const Lemmatisation l = lem.lemmatiser(c.forme);
        EXPECT_EQ(l.statut, StatutLemme::Devine) << Utf8De(c.forme);
        EXPECT_EQ(l.lemme.substr(0, c.debut.size()), c.debut) << Utf8De(c.forme) << " : " << Utf8De(l.lemme);
    }
}

TEST(Devineur, RuleSeenForMoreFormsBeatsTheCommonerHeadword) {
    // Equal rules: the commoner headword, whichever it is.
    std::vector<LigneSource> inverse = kLignes;
    for (LigneSource& l : inverse)
        if (l.forme == u"πλοίη") l.manuel = 20;
    EXPECT_EQ(Devineur::Construire(inverse).deviner(u"πλοῖα", Lexique::Construire(inverse)).lemme, u"πλοίη");
    // A third -α → -η form: the rule seen for more forms wins over the commoner πλοῖον.
    std::vector<LigneSource> lignes = kLignes;
    lignes.push_back({u"γνώμα", u"γνώμη", 1, 0});
    const Lexique lexique = Lexique::Construire(lignes);
    EXPECT_EQ(Devineur::Construire(lignes).deviner(u"πλοῖα", lexique).lemme, u"πλοίη");
    // Rules seen for one form only are dropped: with one -σα → -ω form, ἔπαυσα finds nothing
    // but the last resort.
    std::vector<LigneSource> seul;
    for (const LigneSource& l : kLignes)
        if (l.forme != u"θύσα") seul.push_back(l);
    EXPECT_NE(Devineur::Construire(seul).deviner(u"ἔπαυσα", Lexique::Construire(seul)).etape, EtapeDevinette::Augment);
}

TEST(Devineur, BareKeys) {
    EXPECT_EQ(CleNue(u"Ἀνθρώπῳ"), u"ανθρωπω");
    EXPECT_EQ(CleNue(u"λόγος"), u"λογοσ");
    EXPECT_EQ(CleNue(NfcDe(u"ι\u0308\u0301")), u"ι");
    EXPECT_EQ(CleNue(u"ΛΟΓΟΣ"), u"λογοσ");
    EXPECT_EQ(CleNue(u"λόγοsʹ"), u"");  // not Greek letters alone
}

TEST(Devineur, TablesSurviveTheirFileAndDamageIsRefused) {
    const auto lexique = lexiqueAvecDevineur();
    const std::string octets = SerialiserDevineur(*lexique->devineur());
    const Devineur relu = Devineur::DepuisOctets(octets, "devineur.bin");
    EXPECT_EQ(relu.nbRegles(), lexique->devineur()->nbRegles());
    // The same file unpacked (the browser build has no zstd) gives the same tables.
    std::string clair(ZSTD_getFrameContentSize(octets.data(), octets.size()), '\0');
    ASSERT_EQ(ZSTD_decompress(clair.data(), clair.size(), octets.data(), octets.size()), clair.size());
    const Devineur reluClair = Devineur::DepuisOctets(clair, "devineur.bin");
    EXPECT_EQ(reluClair.nbRegles(), lexique->devineur()->nbRegles());
    for (const std::u16string forme : {u"δήμου", u"ἔπαυσα", u"Ξανθίππου", u"πλοῖα"}) {
        const Devinette a = lexique->devineur()->deviner(forme, *lexique), b = relu.deviner(forme, *lexique),
                        c = reluClair.deviner(forme, *lexique);
        EXPECT_EQ(a.lemme, b.lemme);
        EXPECT_EQ(a.regle, b.regle);
        EXPECT_EQ(a.lemme, c.lemme);
        EXPECT_EQ(a.regle, c.regle);
    }
    for (std::size_t n = 0; n < clair.size(); ++n) {
        EXPECT_THROW(Devineur::DepuisOctets(std::string_view(clair).substr(0, n), "devineur.bin"), ErreurFichier)
            << n << " bytes";
    }
    // Every shortened copy is refused with a French message; a changed byte is refused or still
    // answers within the tables.
    for (std::size_t n = 0; n < octets.size(); ++n) {
        try {
            Devineur::DepuisOctets(std::string_view(octets).substr(0, n), "devineur.bin");
            ADD_FAILURE() << "accepted " << n << " bytes";
        } catch (const ErreurFichier& e) {
            EXPECT_NE(std::string(e.what()).find("devineur.bin"), std::string::npos);
        }
    }
    for (std::size_t i = 0; i < octets.size(); ++i) {
        std::string abime = octets;
        abime[i] = static_cast<char>(abime[i] ^ 0x5A);
        try {
            const Devineur d = Devineur::DepuisOctets(abime, "devineur.bin");
            for (const std::u16string forme : {u"δήμου", u"ἔπαυσα", u"Ξανθίππου", u"κατέπαυσα"}) d.deviner(forme, *lexique);
        } catch (const ErreurFichier&) {
        }
    }
}

TEST(Devineur, GuessesAreTheFifthStepOfTheLemmatiser) {
    const auto lexique = lexiqueAvecDevineur();
    Lemmatiseur lem(lexique);
    Lemmatisation l = lem.lemmatiser(u"δήμου");
    EXPECT_EQ(l.lemme, u"δῆμος");
    EXPECT_EQ(l.statut, StatutLemme::Devine);
    EXPECT_EQ(l.etape, EtapeRecherche::Devinee);
    EXPECT_FALSE(l.dernierRecours);
    EXPECT_EQ(TexteStatut(l.statut), u"deviné");
    l = lem.lemmatiser(u"Ξανθίππου");
    EXPECT_TRUE(l.dernierRecours);
    // Found forms are not guessed; without the guesser an unknown form stays unknown.
    EXPECT_EQ(lem.lemmatiser(u"λόγου").statut, StatutLemme::Sur);
    lem.definirDevineur(nullptr);
    EXPECT_EQ(lem.lemmatiser(u"δήμου").statut, StatutLemme::Inconnu);
    // A guess is no known word.
    Lemmatiseur avec(lexique);
    MotsConnus connus;
    connus.ajouterTexte(u"δήμου\n", avec);
    EXPECT_FALSE(connus.contient(u"δῆμος"));
}

TEST(Regroupement, OnOffAndAfterEveryStep) {
    const auto lexique = lexiqueAvecDevineur();
    LexiquePersonnel perso;
    perso.definir(u"εἶπας", u"εἶπον");
    Lemmatiseur lem(lexique, perso);
    struct Cas {
        std::u16string forme, lemme, entree;
        StatutLemme statut;
    };
    const Cas cas[] = {
        {u"εἶπε", u"λέγω", u"εἶπον", StatutLemme::Sur},         // lookup
        {u"ἐρεῖ", u"λέγω", u"ἐρῶ", StatutLemme::Sur},
        {u"εἶπας", u"λέγω", u"εἶπον", StatutLemme::Personnel},  // the personal lexicon's answer
        {u"λέγει", u"λέγω", u"λέγω", StatutLemme::Sur},         // not grouped: entree = lemme
        {u"ψψψ", u"", u"", StatutLemme::Inconnu},
    };
    for (const Cas& c : cas) {
        const Lemmatisation l = lem.lemmatiser(c.forme);
        EXPECT_EQ(l.lemme, c.lemme) << Utf8De(c.forme);
        EXPECT_EQ(l.entree, c.entree) << Utf8De(c.forme);
        EXPECT_EQ(l.statut, c.statut) << Utf8De(c.forme);
    }
    lem.definirRegroupement(false);
    EXPECT_EQ(lem.lemmatiser(u"εἶπε").lemme, u"εἶπον");
    EXPECT_EQ(lem.lemmatiser(u"εἶπας").lemme, u"εἶπον");
}

TEST(Regroupement, TheLemmaTableGroupsAndCountsAddUp) {
    const auto lexique = lexiqueAvecDevineur();
    const TableVocabulaire formes = ConstruireTable(ExtraireOccurrences(u"εἶπε εἶπε λέγει ἐρεῖ δήμου δήμου Ξανθίππου ψψψ λόγου"));
    auto lignes = [](const TableLemmes& t) {
        std::vector<std::u16string> v;
        for (std::size_t i = 0; i < t.nbLignes(); ++i)
            v.push_back(std::u16string(t.lemme(i)) + u"|" + Utf16De(std::to_string(t.nbAttestations(i))) + u"|" +
                        t.listeFormes(i) + u"|" + std::u16string(TexteStatut(t.statut(i))) + u"|" + std::u16string(t.regroupes(i)) +
                        (t.dernierRecours(i) ? u"|dernier recours" : u""));
        return v;
    };
    Lemmatiseur lem(lexique);
    TableLemmes t = ConstruireTableLemmes(formes, lem);
    EXPECT_EQ(lignes(t), (std::vector<std::u16string>{
                             u"δῆμος|2|δήμου|deviné|",
                             u"λέγω|4|εἶπε, ἐρεῖ, λέγει|sûr|εἶπον, ἐρῶ",
                             u"λόγος|1|λόγου|sûr|",
                             u"Ξανθίππος|1|Ξανθίππου|deviné||dernier recours",
                             u"ψψψ|1|ψψψ|inconnu|",
                         }));
    EXPECT_EQ(t.nbOccurrences(), 9u);
    for (std::size_t ligne = 1; ligne < formes.nbLignes(); ++ligne) {
        const std::u16string_view forme = formes.forme(ligne);
        const std::uint32_t n = formes.numero(ligne);
        const std::map<std::u16string_view, std::u16string_view> entrees{{u"εἶπε", u"εἶπον"}, {u"λέγει", u"λέγω"}, {u"ψψψ", u""}};
        if (const auto it = entrees.find(forme); it != entrees.end()) {
            EXPECT_EQ(t.entreeDeForme(n), it->second);
        }
        EXPECT_EQ(forme == u"δήμου", t.regleDeForme(n).find(u"-υ → -σ") != std::u16string_view::npos);
    }
    lem.definirRegroupement(false);
    t = ConstruireTableLemmes(formes, lem);
    EXPECT_EQ(lignes(t)[1], u"εἶπον|2|εἶπε|sûr|");
    EXPECT_EQ(t.nbOccurrences(), 9u);
}

TEST(Regroupement, UserRowsMalformedLinesAndChains) {
    const Regroupements base = Regroupements::DepuisTexte(u"εἶπον\tλέγω\ttemps\nἄριστος\tἀγαθός\tdegré\n", "livre.tsv");
    // The user's rows join the shipped ones, comments, blank lines and CR LF allowed.
    const Regroupements r = Regroupements::DepuisTexte(u"# les miens\r\nentree\tregroupee_sous\ttype\r\n\r\nφημί\tλέγω\t\r\n", "u.tsv", base);
    EXPECT_EQ(r.taille(), 3u);
    ASSERT_NE(r.sous(u"φημί"), std::nullopt);
    EXPECT_EQ(*r.sous(u"φημί"), u"λέγω");
    EXPECT_EQ(r.sous(u"λέγω"), std::nullopt);
    // A user's row replaces the shipped row of the same headword.
    const Regroupements autre = Regroupements::DepuisTexte(u"εἶπον\tφημί\t\n", "u.tsv", base);
    ASSERT_NE(autre.sous(u"εἶπον"), std::nullopt);
    EXPECT_EQ(*autre.sous(u"εἶπον"), u"φημί");
    EXPECT_EQ(autre.taille(), 2u);

    struct Cas {
        std::u16string texte;
        std::string message;
    };
    const Cas cas[] = {
        {u"φημί\tλέγω\t\n# ok\nβαίνω ἔρχομαι\n", "ligne 3, trois colonnes"},
        {u"φημί\tλέγω\tx\ty\n", "ligne 1, trois colonnes"},
        {u"\tλέγω\tx\n", "ligne 1, l'entrée et le lemme"},
        {u"λέγω\tλέγω\tx\n", "regroupée sous elle-même"},
        {u"φημί\tλέγω\tx\nφημί\tεἶπον\tx\n", "ligne 2, « φημί » est déjà regroupée sous « λέγω » à la ligne 1"},
        // Chains within the file, and across both tables.
        {u"α\tβ\tx\nβ\tγ\tx\n", "pas de chaînes"},
        {u"φημί\tεἶπον\tx\n", "ligne 1, « εἶπον » est elle-même regroupée sous « λέγω »"},
        {u"ἀγαθός\tκαλός\tx\n", "ligne 1, d'autres entrées sont regroupées sous « ἀγαθός »"},
        // Controls in a headword would reach the terminal and the files.
        {u"φημί\tλέγω\tx\nβαίνω\tἔρχο\u001B[31mμαι\tx\n", "ligne 2, un lemme contient un caractère de contrôle"},
        {std::u16string(u"φημί\tx\0y\tt\n", 11), "ligne 1, un lemme contient un caractère de contrôle"},
        {u"\u202Eφημί\tλέγω\tx\n", "ligne 1, un lemme contient un caractère de contrôle"},
    };
    for (const Cas& c : cas) {
        try {
            Regroupements::DepuisTexte(c.texte, "mes-groupes.tsv", base);
            ADD_FAILURE() << "accepted: " << Utf8De(c.texte);
        } catch (const ErreurFichier& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("« mes-groupes.tsv »"), std::string::npos) << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << m;
        }
    }
}

TEST(Regroupement, UserFileInUtf16AndTheShippedTable) {
    DossierTemporaire d;
    const auto lexique = lexiqueAvecDevineur();
    Lemmatiseur lem(lexique);
    lem.ajouterRegroupements(d.ecrire("g.tsv", FichierUtf16(u"δῆμος\tλαός\tx\n")));
    EXPECT_EQ(lem.lemmatiser(u"δήμου").lemme, u"λαός");  // a guess is grouped too
    EXPECT_EQ(lem.lemmatiser(u"δήμου").entree, u"δῆμος");
    EXPECT_EQ(lem.lemmatiser(u"εἶπε").lemme, u"λέγω");   // the shipped rows stay
    // A refused file changes nothing.
    EXPECT_THROW(lem.ajouterRegroupements(d.ecrire("m.tsv", "λέγω\tφημί\tx\n")), ErreurFichier);
    EXPECT_EQ(lem.lemmatiser(u"εἶπε").lemme, u"λέγω");
    EXPECT_THROW(lem.ajouterRegroupements(d / "absent.tsv"), ErreurFichier);
    // One invalid UTF-8 byte: an error naming its line, not a file read as UTF-16.
    try {
        lem.ajouterRegroupements(d.ecrire("i.tsv", "δῆμος\tλαός\tx\nα\xFF\tβ\tx\n"));
        ADD_FAILURE() << "accepted";
    } catch (const ErreurFichier& e) {
        EXPECT_NE(std::string(e.what()).find("ligne 2, ce n'est pas de l'UTF-8 valide (octet 25)"), std::string::npos)
            << e.what();
    }

    // The shipped groups: no chains, every row well formed.
    const std::string livre = std::string(PELVARO_SOURCE_DIR) + "/data/regroupements.tsv";
    const Regroupements r = Regroupements::Lire(livre);
    EXPECT_EQ(r.taille(), 62u);
    ASSERT_NE(r.sous(u"εἶπον"), std::nullopt);
    EXPECT_EQ(*r.sous(u"εἶπον"), u"λέγω");
}
