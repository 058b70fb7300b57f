# Writes the playground's worker into one script the page loads with a
# <script> tag: a function whose source text (the library's module and the
# engine) the page starts as a Worker from a Blob, so that a page opened
# from disk needs no fetch.
file(READ "${MODULE}" module)
file(READ "${ENGINE}" engine)
file(WRITE "${OUT}.tmp" "// Generated: the library's module and the playground's engine.\n"
     "window.zeltWorkerSource = function () {\n${module}\n${engine}\n};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
