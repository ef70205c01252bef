# fish completion for nixora-cli
complete -c nixora-cli -s b -d 'Keep a backup copy of each file'
complete -c nixora-cli -s k -x -a 'gps xmp' -d 'Clean only these comma-separated keys'
complete -c nixora-cli -s p -d 'Print the metadata tree, clean nothing'
complete -c nixora-cli -l json -d 'One JSON object per file on standard output'
complete -c nixora-cli -s v -d 'Print the version'
complete -c nixora-cli -s h -l help -d 'Print the usage'
