# Wraps the reference JSON into a script the page loads with a <script> tag,
# so that a page opened from disk needs no fetch.
file(READ "${IN}" json)
file(WRITE "${OUT}.tmp" "// Generated from the parameter reference.\nwindow.ZELT_REFERENCE = ${json};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
