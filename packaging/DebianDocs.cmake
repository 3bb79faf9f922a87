# The copyright file and the changelog of the Debian package.
# Run as: cmake -DLICENSE=f -DFONT_LICENSE=f -DCOPYRIGHT=f -DCHANGELOG=f -DVERSION=v -P DebianDocs.cmake
file(READ ${LICENSE} mit)
file(READ ${FONT_LICENSE} font)
file(WRITE ${COPYRIGHT} "Dusklin\n\n${mit}\nThe glyph font:\n\n${font}")
# SOURCE_DATE_EPOCH, when set, makes the date that of the sources.
string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CHANGELOG}
     "dusklin (${VERSION}) unstable; urgency=low\n\n  * Built from the Dusklin sources.\n\n"
     " -- The Dusklin developers <dusklin@users.noreply.github.com>  ${now}\n")
