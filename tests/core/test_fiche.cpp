// The vocabulary sheet as one HTML page: escaped texts, and a heading and a table per unit when
// the rows carry one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export/fiche.h"
#include "fichiers/sortie_octets.h"

using namespace pelvaro;

namespace {

// Renders the sheet into an in-memory sink and returns the HTML it wrote.
std::string page(const FicheVocabulaire& fiche) {
    SortieMemoire sortie;
    EcrireFicheHtml(fiche, sortie);
    return sortie.contenu;
}

std::size_t compte(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    // Restarting one past each match also counts overlapping occurrences: "aa" in "aaa" gives 2.
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(Fiche, EveryTextIsEscaped) {
    // The five HTML-special characters are replaced, while Greek letters come out unchanged as
    // UTF-8.
    EXPECT_EQ(EchapperHtml(u"a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
    EXPECT_EQ(EchapperHtml(u"λόγος"), "λόγος");
    // Each row's fields land in the page as tested below: the form in a grc cell, the count, the
    // gloss, and the last field as the unit heading.
    const std::string p =
        page({u"</title><script>", u"1 lemme", {{u"<λ>", 3, u"say & <i>tell</i>", u"a\"b.tsv", u"Livre <1>"}}});
    EXPECT_EQ(p.find("<script>"), std::string::npos);
    EXPECT_EQ(p.find("<i>"), std::string::npos);
    EXPECT_NE(p.find("<title>&lt;/title&gt;&lt;script&gt;</title>"), std::string::npos);
    EXPECT_NE(p.find("<td lang=\"grc\">&lt;λ&gt;</td><td class=\"nombre\">3</td><td>say &amp; &lt;i&gt;tell&lt;/i&gt;"),
              std::string::npos);
    EXPECT_NE(p.find("<h2>Livre &lt;1&gt;</h2>"), std::string::npos);
}

TEST(Fiche, AHeadingAndATablePerUnit) {
    // An empty unit on every row gives no heading and a single table with one header.
    FicheVocabulaire sans{u"T", u"", {{u"α", 1, u"", u"", u""}, {u"β", 1, u"", u"", u""}}};
    const std::string p = page(sans);
    EXPECT_EQ(compte(p, "<h2>"), 0u);
    EXPECT_EQ(compte(p, "<table>"), 1u);
    EXPECT_EQ(compte(p, "<thead>"), 1u);

    // Rows that share a unit share one table, so four rows in three units give three headings and
    // tables.
    FicheVocabulaire avec{u"T",
                          u"",
                          {{u"α", 1, u"", u"", u"1.1"},
                           {u"β", 1, u"", u"", u"1.1"},
                           {u"γ", 1, u"", u"", u"1.2"},
                           {u"δ", 1, u"", u"", u"1.3"}}};
    const std::string q = page(avec);
    EXPECT_EQ(compte(q, "<h2>"), 3u);
    EXPECT_EQ(compte(q, "<table>"), 3u);
    EXPECT_EQ(compte(q, "</table>"), 3u);
    // Positions in document order, so sorting checks that each heading comes before its rows.
    const auto ordre = {q.find("<h2>1.1</h2>"), q.find(">α<"),          q.find(">β<"), q.find("<h2>1.2</h2>"),
                        q.find(">γ<"),          q.find("<h2>1.3</h2>"), q.find(">δ<")};
    EXPECT_TRUE(std::is_sorted(ordre.begin(), ordre.end()));
    EXPECT_EQ(*std::min_element(ordre.begin(), ordre.end()) == std::string::npos, false);
}
