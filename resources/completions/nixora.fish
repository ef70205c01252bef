# fish completion for nixora
complete -c nixora -l version -d 'Print the version'
complete -c nixora -l install-user -d 'Install this release for the current user'
complete -c nixora -l uninstall-user -d 'Remove the install for the current user'
complete -c nixora -l update -d 'Update the user install to the newest signed release'
complete -c nixora -l context-menu -d 'Started by a file manager action'
