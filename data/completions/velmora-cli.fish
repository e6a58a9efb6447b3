# fish completion for velmora-cli: its commands and options.

set -l commands home search detail torrent magnet subtitles subtitle reviews watchlist history downloads unpack send
complete -c velmora-cli -f

complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a home -d 'The home page lists'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a search -d 'The site search over every result page'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a detail -d "A film's torrent files, or its fields"
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a torrent -d 'Download one torrent file'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a magnet -d 'The magnet link of one torrent'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a subtitles -d 'Subtitles for a film title'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a subtitle -d 'Download one subtitle archive'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a reviews -d "The film's short reviews"
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a watchlist -d 'The watchlist; add or remove a film'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a history -d 'Your earlier searches'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a downloads -d 'The torrents and subtitles saved'
complete -c velmora-cli -n "__fish_seen_subcommand_from watchlist; and not __fish_seen_subcommand_from add remove" -a 'add remove'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a unpack -d 'Unpack the subtitles of an archive'
complete -c velmora-cli -n "not __fish_seen_subcommand_from $commands" -a send -d 'Send one torrent to your torrent client'

complete -c velmora-cli -l json -d 'Print JSON instead of TSV'
complete -c velmora-cli -l fields -d "detail: print the film's fields as NAME<TAB>VALUE"
complete -c velmora-cli -s o -l output -r -F -d 'The file a download is written to; - for the output'
complete -c velmora-cli -l demo -d 'Serve the built-in demo site'
complete -c velmora-cli -l catalogue-host -x -a '(__fish_print_hostnames)' -d 'The catalogue site'
complete -c velmora-cli -l subtitle-host -x -a '(__fish_print_hostnames)' -d 'The subtitle site'
complete -c velmora-cli -l review-host -x -a '(__fish_print_hostnames)' -d 'The review service'
complete -c velmora-cli -l config -r -F -d 'Use FILE as the settings file'
complete -c velmora-cli -l library -r -F -d 'Use FILE as your library'
complete -c velmora-cli -s d -x -a '(__fish_complete_directories)' -d 'unpack: the folder the subtitles go into'
complete -c velmora-cli -l video -r -F -d 'unpack: name the subtitles after this video'
complete -c velmora-cli -l keep-encoding -d "unpack: keep the subtitles' own encoding"
complete -c velmora-cli -l unpack -d 'subtitle: unpack the downloaded archive'
complete -c velmora-cli -n '__fish_seen_subcommand_from unpack' -F
complete -c velmora-cli -l magnet -d 'send: send the magnet link instead of the torrent file'
complete -c velmora-cli -l client -x -a 'transmission qbittorrent aria2' -d 'send: the torrent client'
complete -c velmora-cli -l client-url -x -d "send: the client's address, http(s)://HOST:PORT"
complete -c velmora-cli -l client-user -x -d 'send: the user name the client knows'
complete -c velmora-cli -s h -l help -d 'Show the help and exit'
complete -c velmora-cli -l version -d 'Show the version and exit'
