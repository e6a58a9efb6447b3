// Page parsers live here.
