# Writes the site's sw.js with a cache name that changes with every file of the site (the lexicon
# too), so that a new build replaces what browsers keep for use without a connection; and
# taille-lexique.json, the sizes of the lexicon's files.
# cmake -DSOURCE=web/site/sw.js -DSITE=build-web/site -DVERSION=x.y.z -P empreinte_site.cmake
set(tout "")
foreach(nom index.html style.css app.js worker.js pelvaro.js pelvaro.wasm
        lexique/lexique.bin lexique/devineur.bin lexique/regroupements.tsv)
    if(EXISTS ${SITE}/${nom})
        file(SHA256 ${SITE}/${nom} h)
        string(APPEND tout ${h})
    endif()
endforeach()
string(SHA256 empreinte "${tout}")
string(SUBSTRING ${empreinte} 0 12 EMPREINTE)
set(PELVARO_VERSION ${VERSION})
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)

# The lexicon's sizes, which the page says before its first download and follows it by.
set(tailles "")
foreach(nom lexique.bin devineur.bin regroupements.tsv)
    if(EXISTS ${SITE}/lexique/${nom})
        file(SIZE ${SITE}/lexique/${nom} t)
        if(tailles)
            string(APPEND tailles ", ")
        endif()
        string(APPEND tailles "\"${nom}\": ${t}")
    endif()
endforeach()
if(tailles)
    file(WRITE ${SITE}/taille-lexique.json "{${tailles}}\n")
else()
    file(REMOVE ${SITE}/taille-lexique.json)
endif()
